// Reading compiled terminal descriptions.
#include "platform/terminfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vexa::platform {

namespace {

// Little-endian signed number of `size` bytes at `at`.
long readNumber(std::string_view data, std::size_t at, std::size_t size) {
  // The caller makes sure that `size` bytes lie within `data`. Going through unsigned char keeps a
  // byte of 0x80 or more from spreading its sign over the higher bytes.
  auto byte = [&data](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
  };
  // The narrowing cast brings back the sign: the bytes FF FF give 0xFFFF, which becomes -1.
  if (size == 2) return static_cast<std::int16_t>(byte(at) | (byte(at + 1) << 8));
  return static_cast<std::int32_t>(byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16) |
                                   (byte(at + 3) << 24));
}

std::optional<TerminalDescription> readDescription(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // Descriptions are a few kilobytes; a larger file is not read past this.
  constexpr std::size_t kMaxBytes = 1 << 16;
  std::string data(kMaxBytes, '\0');
  file.read(data.data(), static_cast<std::streamsize>(data.size()));
  // A shorter file makes the read fail at its end, but gcount still tells how many bytes came; the
  // zero filling after them is cut off.
  data.resize(static_cast<std::size_t>(file.gcount()));
  return parseTerminalDescription(data);
}

}  // namespace

bool TerminalDescription::flag(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < booleans.size() &&
         booleans[static_cast<std::size_t>(index)];
}

long TerminalDescription::number(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= numbers.size()) return -1;
  return numbers[static_cast<std::size_t>(index)];
}

const std::string* TerminalDescription::string(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= strings.size()) return nullptr;
  const std::optional<std::string>& s = strings[static_cast<std::size_t>(index)];
  // The pointer leads into this description and holds only while `strings` is neither changed nor
  // destroyed.
  return s ? &*s : nullptr;
}

std::optional<TerminalDescription> parseTerminalDescription(std::string_view data) {
  constexpr std::size_t kHeader = 12;
  if (data.size() < kHeader) return std::nullopt;
  std::size_t numberSize = 0;
  const long magic = readNumber(data, 0, 2);
  // The magic numbers are octal: 0432 is 0x011A, stored as the bytes 1A 01.
  if (magic == 0432)
    numberSize = 2;  // the classic format
  else if (magic == 01036)
    numberSize = 4;  // 32-bit numbers
  else
    return std::nullopt;
  const long names = readNumber(data, 2, 2);
  const long booleans = readNumber(data, 4, 2);
  const long numbers = readNumber(data, 6, 2);
  const long strings = readNumber(data, 8, 2);
  const long tableSize = readNumber(data, 10, 2);
  // A negative count would turn into a huge size in the casts below.
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || tableSize < 0) return std::nullopt;

  TerminalDescription d;
  std::size_t at = kHeader + static_cast<std::size_t>(names);
  for (long i = 0; i < booleans && at < data.size(); ++i, ++at) d.booleans.push_back(data[at] == 1);
  // Counted afresh from the header, because the loop above stops early when the data is cut short.
  at = kHeader + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  // With 20 bytes of names and 37 booleans the position is 12 + 20 + 37 = 69, so the numbers start
  // at 70.
  if (at % 2) ++at;  // the numbers start on an even byte
  for (long i = 0; i < numbers && at + numberSize <= data.size(); ++i, at += numberSize) {
    const long n = readNumber(data, at, numberSize);
    // Any negative value, not just -1, is stored as absent.
    d.numbers.push_back(n < 0 ? -1 : n);
  }
  // Adds nothing when all numbers were read. After a cut it steps over the missing ones, which
  // puts `at` past the end of the data, so no leftover byte is taken for a string offset.
  at += (static_cast<std::size_t>(numbers) - d.numbers.size()) * numberSize;
  const std::size_t table = at + 2 * static_cast<std::size_t>(strings);
  const std::size_t tableEnd = std::min(data.size(), table + static_cast<std::size_t>(tableSize));
  for (long i = 0; i < strings && at + 2 <= data.size(); ++i, at += 2) {
    const long offset = readNumber(data, at, 2);
    std::optional<std::string> s;
    // A negative offset marks a string without a value. The upper check also keeps the subtraction
    // below from wrapping, even where a cut leaves `tableEnd` before `table`.
    if (offset >= 0 && table + static_cast<std::size_t>(offset) < tableEnd) {
      const std::string_view rest =
          data.substr(table + static_cast<std::size_t>(offset),
                      tableEnd - table - static_cast<std::size_t>(offset));
      const std::size_t end = rest.find('\0');
      // A string whose closing zero byte is not inside the table is left empty, not kept in part.
      if (end != std::string_view::npos) s = std::string(rest.substr(0, end));
    }
    // Absent strings are stored too, so that a position in the list stays the capability's index.
    d.strings.push_back(std::move(s));
  }
  return d;
}

std::optional<TerminalDescription> findTerminalDescription(const char* term) {
  // `term` becomes the last part of a path below, so it must be a plain file name.
  if (!term || !*term || term[0] == '.' || std::strchr(term, '/')) return std::nullopt;
  std::vector<std::string> dirs;
  // The order of `dirs` is the order of the search: the first description that parses wins.
  if (const char* t = std::getenv("TERMINFO")) dirs.emplace_back(t);
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    const std::string all = list;
    std::size_t start = 0;
    // Empty entries are skipped: "/a::/b" gives "/a" and "/b". After the last entry `start` is one
    // past the size, which ends the loop.
    while (start <= all.size()) {
      std::size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) dirs.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    dirs.emplace_back(d);
  }
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    // The subdirectory is the name's first character or its two hex digits: "xterm" is tried as
    // x/xterm, then 78/xterm.
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      // A file that cannot be opened or parsed does not end the search.
      if (auto d = readDescription(dir + "/" + sub + "/" + term)) return d;
    }
  }
  return std::nullopt;
}

}  // namespace vexa::platform
