// Scan codes of the extended keys the programs use (the character of such a key is 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::platform::scan {

constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF6 = 64;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t Home = 71;
constexpr std::uint8_t Up = 72;
constexpr std::uint8_t PgUp = 73;
constexpr std::uint8_t Left = 75;
constexpr std::uint8_t Right = 77;
constexpr std::uint8_t End = 79;
constexpr std::uint8_t Down = 80;
constexpr std::uint8_t PgDn = 81;
constexpr std::uint8_t Ins = 82;
constexpr std::uint8_t Del = 83;
constexpr std::uint8_t ShiftF1 = 84;  // Shift-F1..F10 are 84..93
constexpr std::uint8_t CtrlF1 = 94;   // Ctrl-F1..F10 are 94..103
constexpr std::uint8_t AltF1 = 104;   // Alt-F1..F10 are 104..113
constexpr std::uint8_t CtrlLeft = 115;
constexpr std::uint8_t CtrlRight = 116;
constexpr std::uint8_t CtrlEnd = 117;
constexpr std::uint8_t CtrlPgDn = 118;
constexpr std::uint8_t CtrlHome = 119;
constexpr std::uint8_t CtrlPgUp = 132;
// Alt with the cursor keys: keys of their own, which no command uses.
constexpr std::uint8_t AltHome = 151;
constexpr std::uint8_t AltUp = 152;
constexpr std::uint8_t AltPgUp = 153;
constexpr std::uint8_t AltLeft = 155;
constexpr std::uint8_t AltRight = 157;
constexpr std::uint8_t AltEnd = 159;
constexpr std::uint8_t AltDown = 160;
constexpr std::uint8_t AltPgDn = 161;
constexpr std::uint8_t AltIns = 162;
constexpr std::uint8_t AltDel = 163;

}  // namespace vexa::platform::scan

namespace vexa::platform {

// Scan code of the key that carries letter c ('a'..'z') on a PC keyboard; used for the
// control keys ^A..^Z, whose character is 1..26.
constexpr std::uint8_t letterScan(char c) {
  constexpr std::uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return (c >= 'a' && c <= 'z') ? kScans[c - 'a'] : 0;
}

// The control key of a capital letter: ^A..^Z arrive as the characters 1..26.
constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter - 'A' + 1); }

// Keys with a name of their own (the character they arrive as).
namespace key {
constexpr std::uint8_t Backspace = 8;  // ^H
constexpr std::uint8_t Tab = 9;        // ^I
constexpr std::uint8_t Enter = 13;     // ^M
constexpr std::uint8_t Esc = 27;
}  // namespace key

// Letters in the other case; every other character, code page 437's accented letters
// included, stays as it is (keys, names and answers are compared in plain ASCII).
constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr std::uint8_t upperCase(std::uint8_t c) {
  return static_cast<std::uint8_t>(upperCase(static_cast<char>(c)));
}
inline std::string upperStr(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperCase(c);
  return out;
}
inline std::string lowerStr(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerCase(c);
  return out;
}

}  // namespace vexa::platform
