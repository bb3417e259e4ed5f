// A terminal's compiled description (terminfo): the capabilities the program reads from it,
// by their standard index.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

// Standard capability indices (the order of the compiled format).
namespace terminfo {
constexpr int kMaxColors = 13;          // number colors
constexpr int kChangeScrollRegion = 3;  // string csr
constexpr int kParmDeleteLine = 106;    // string dl
constexpr int kParmIndex = 109;         // string indn
constexpr int kParmInsertLine = 110;    // string il
constexpr int kParmReverseIndex = 113;  // string rin
}  // namespace terminfo

struct TerminalDescription {
  std::vector<bool> booleans;
  std::vector<long> numbers;                        // -1: absent
  std::vector<std::optional<std::string>> strings;  // empty: absent or cancelled

  bool flag(int index) const;
  long number(int index) const;  // -1 when absent
  // The capability as written in the description (escapes compiled: ESC is 0x1b), or null.
  const std::string* string(int index) const;
};

// The description in `bytes` (either compiled format: 16-bit or 32-bit numbers), or nothing
// when they are not one. A description cut short keeps what lies wholly inside it.
std::optional<TerminalDescription> parseTerminalDescription(std::string_view bytes);

// The description of terminal type `term` from the places terminal libraries look (TERMINFO,
// ~/.terminfo, TERMINFO_DIRS, /etc/terminfo, /lib/terminfo, /usr/share/terminfo), or nothing
// when no readable one is found. A name holding '/' or starting with '.' is never looked up.
std::optional<TerminalDescription> findTerminalDescription(const char* term);

}  // namespace vexa::platform
