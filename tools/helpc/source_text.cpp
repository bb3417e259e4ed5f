// Numbers, names, words and characters of the help source.
#include "tools/helpc/source_text.h"

#include <array>
#include <charconv>

#include "platform/cp437.h"

namespace vexa::helpc {

// Small conversions for single pieces of help source: numbers, names, table words and characters.
// The functions are independent of each other and keep no state apart from a lookup table that
// cp437Byte builds on its first call. Failure shows in the return value alone, as nullopt, false,
// an empty view or -1, and reporting it is up to the caller.
std::optional<int> parseNumber(std::string_view token) {
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
    base = 16;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, base);
  // The digits must use up the whole token: "0x1F" gives 31, while "12a" stops at the "a" and is
  // refused. Numbers too large for an int are refused through error.
  if (token.empty() || error != std::errc() || end != token.data() + token.size() || value < 0)
    return std::nullopt;
  return value;
}

bool isName(std::string_view token) {
  if (token.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(token[0])) return false;
  for (const char c : token)
    if (!letter(c) && !digit(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

bool isLinkWord(std::string_view token) {
  constexpr std::string_view kWords[] = {"back",   "return",  "command", "shell", "print",
                                         "action", "overlay", "wait",    "next"};
  for (const std::string_view w : kWords)
    if (w == token) return true;
  return false;
}

std::optional<int> valueOf(std::span<const Word> words, std::string_view word) {
  for (const Word& w : words)
    if (w.word == word) return w.value;
  return std::nullopt;
}

std::string_view wordOf(std::span<const Word> words, int value) {
  // The first entry with the value wins, so the order of a table matters if two words share one.
  for (const Word& w : words)
    if (w.value == value) return w.word;
  return {};
}

int cp437Byte(char32_t c) {
  static const auto table = [] {
    std::array<std::pair<char32_t, int>, 255> t{};
    // Byte 0 is left out, which puts byte b at index b - 1.
    for (int b = 1; b <= 255; ++b)
      t[static_cast<std::size_t>(b - 1)] = {platform::cp437ToUnicode(static_cast<std::uint8_t>(b)),
                                            b};
    return t;
  }();
  for (const auto& [code, b] : table)
    if (code == c) return b;
  return -1;
}

std::string sourceCharacter(std::uint8_t b) {
  if (b == '{') return "{{";
  // 0x7F is excluded here and takes the glyph conversion below, like the control bytes.
  if (b >= 0x20 && b < 0x7F) return std::string(1, static_cast<char>(b));
  if (b == 0 || b == 0xFF) return "{char " + std::to_string(b) + "}";
  return std::string(platform::cp437ToUtf8(b));
}

}  // namespace vexa::helpc
