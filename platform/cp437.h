// Code page 437 <-> Unicode: the glyph the terminal shows for each screen byte, and the byte a
// typed Unicode character stands for.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::platform {

// The Unicode code point shown for screen byte b. Bytes 0x01..0x1f and 0x7f are the PC's
// glyphs (never control characters), 0x00 is a blank and 0xff the no-break space.
char32_t cp437ToUnicode(std::uint8_t b);

// The UTF-8 bytes shown for screen byte b (1 to 3 bytes, never a control character).
std::string_view cp437ToUtf8(std::uint8_t b);

// What a terminal without UTF-8 shows for screen byte b: a printable ASCII character, or
// (lineDrawing) a character of the VT100 line-drawing set, which the terminal shows in place
// of ASCII while that set is shifted in.
struct AsciiGlyph {
  char ch;
  bool lineDrawing;
};
AsciiGlyph cp437ToAscii(std::uint8_t b);

// The code page byte that a typed character stands for, or -1 when it has none. Only the
// upper half (0x80..0xff) and printable ASCII are reachable this way: the PC glyphs of the
// control bytes are not, so pasting a smiley can never act as a control key.
int unicodeToCp437(char32_t c);

}  // namespace vexa::platform
