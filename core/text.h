// The case of letters. Only the ASCII letters have another case here: every other character,
// code page 437's accented letters included, stays as it is, since keys, names and answers are
// compared in plain ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::core {

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr std::uint8_t upperCase(std::uint8_t c) {
  return static_cast<std::uint8_t>(upperCase(static_cast<char>(c)));
}

// text with every letter in the other case.
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

}  // namespace vexa::core
