// The pieces of the help source format that the compiler and the dump share: numbers, names,
// the words for transitions, border styles and link actions, and characters between the
// source's UTF-8 and the help file's code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexa::helpc {

// A number written in decimal or as 0x followed by hexadecimal digits.
std::optional<int> parseNumber(std::string_view token);

// A name of a category or a label: a letter, then letters, digits, '_', '-' or '.'.
bool isName(std::string_view token);
// True for the words the link syntax reserves (a category is not named after one).
bool isLinkWord(std::string_view token);

// One word of the source and the value it stands for.
struct Word {
  std::string_view word;
  int value;
};

// The transitions a title's control character chooses; "clear" clears without one.
inline constexpr Word kTransitions[] = {{"top", 1},   {"bottom", 2}, {"left", 3}, {"right", 4},
                                        {"edges", 5}, {"middle", 6}, {"clear", 7}};
inline constexpr Word kBorders[] = {{"none", 0}, {"single", 1}, {"double", 2}};
// The actions a link names in words (the words after "link", separated by single blanks).
inline constexpr Word kLinkActions[] = {
    {"back", 0},           {"command wait next", 246}, {"command next", 247},
    {"command wait", 248}, {"command", 249},           {"shell", 250},
    {"print all", 252},    {"print category", 253},    {"print page", 254},
};
// The largest value of a "return" link.
constexpr int kLastReturn = 200;

std::optional<int> valueOf(std::span<const Word> words, std::string_view word);
std::string_view wordOf(std::span<const Word> words, int value);  // "" when it has none

// The code page 437 byte whose glyph is c (control bytes' glyphs included; 0 has none), or -1.
int cp437Byte(char32_t c);

// How the dump writes byte b as a character of a title or a body (b is not a code there):
// printable ASCII as itself ('{' doubled), other glyphs as UTF-8, and "{char N}" for the bytes
// that would not read back (0, the no-break space 255).
std::string sourceCharacter(std::uint8_t b);

}  // namespace vexa::helpc
