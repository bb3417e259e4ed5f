// A key as it travels from the keyboard to the handlers, the scan codes of the extended keys
// the programs use and the names of the keys they act on.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace vexa::platform::scan {

constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF2 = 60;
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

// One key press: an ordinary key is its character ch; an extended key has the character 0 and
// its scan code in scan. An ordinary key may carry the scan code of the PC key that typed it
// (^C arrives as 3 with 46), which plays no part in telling keys apart.
struct Key {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;

  constexpr bool extended() const { return ch == 0; }
  friend constexpr bool operator==(Key a, Key b) {
    return a.ch == b.ch && (a.ch != 0 || a.scan == b.scan);
  }
};

// The extended key of a scan code.
constexpr Key extendedKey(std::uint8_t scanCode) { return {0, scanCode}; }

// Scan code of the key that carries letter c ('a'..'z') on a PC keyboard; used for the
// control keys ^A..^Z, whose character is 1..26.
constexpr std::uint8_t letterScan(char c) {
  constexpr std::uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return (c >= 'a' && c <= 'z') ? kScans[c - 'a'] : 0;
}

// The control key of a capital letter: ^A..^Z arrive as the characters 1..26.
constexpr Key ctrl(char letter) { return {static_cast<std::uint8_t>(letter - 'A' + 1)}; }

// Keys with a name of their own.
namespace key {
constexpr Key Backspace{8};  // ^H
constexpr Key Tab{9};        // ^I
constexpr Key Enter{13};     // ^M
constexpr Key Esc{27};
constexpr Key F1 = extendedKey(scan::kF1);
constexpr Key F2 = extendedKey(scan::kF2);
constexpr Key F6 = extendedKey(scan::kF6);
constexpr Key Home = extendedKey(scan::Home);
constexpr Key Up = extendedKey(scan::Up);
constexpr Key PgUp = extendedKey(scan::PgUp);
constexpr Key Left = extendedKey(scan::Left);
constexpr Key Right = extendedKey(scan::Right);
constexpr Key End = extendedKey(scan::End);
constexpr Key Down = extendedKey(scan::Down);
constexpr Key PgDn = extendedKey(scan::PgDn);
constexpr Key Ins = extendedKey(scan::Ins);
constexpr Key Del = extendedKey(scan::Del);
constexpr Key CtrlLeft = extendedKey(scan::CtrlLeft);
constexpr Key CtrlRight = extendedKey(scan::CtrlRight);
constexpr Key CtrlEnd = extendedKey(scan::CtrlEnd);
constexpr Key CtrlPgDn = extendedKey(scan::CtrlPgDn);
constexpr Key CtrlHome = extendedKey(scan::CtrlHome);
constexpr Key CtrlPgUp = extendedKey(scan::CtrlPgUp);
}  // namespace key

// An ordinary key of a letter as its capital; other keys stay as they are.
constexpr Key upperCase(Key k) { return {core::upperCase(k.ch), k.scan}; }

}  // namespace vexa::platform
