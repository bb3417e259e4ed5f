// The UTF-8 form of one character, computed at compile time where it can be: for the code page
// 437 glyph table and for the glyphs of character art.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::platform {

// One character's UTF-8 bytes: the first `length` (1 to 4) of `bytes`.
struct Utf8Char {
  char bytes[4] = {};
  std::uint8_t length = 0;

  constexpr std::string_view view() const { return {bytes, length}; }
};

// The UTF-8 bytes of code point c, in the shortest form. c is taken to be a Unicode scalar
// value (below 0x110000 and not a surrogate); nothing here checks that.
constexpr Utf8Char encodeUtf8(char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  const auto follow = [&](int shift) { return byte(0x80 | ((c >> shift) & 0x3F)); };
  if (c < 0x80) return {{byte(c)}, 1};
  if (c < 0x800) return {{byte(0xC0 | (c >> 6)), follow(0)}, 2};
  if (c < 0x10000) return {{byte(0xE0 | (c >> 12)), follow(6), follow(0)}, 3};
  return {{byte(0xF0 | (c >> 18)), follow(12), follow(6), follow(0)}, 4};
}

}  // namespace vexa::platform
