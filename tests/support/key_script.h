// Key scripts for the headless device: plain text types itself, braces name other keys.
//   "a*x{Enter}"      the characters a * x, then Enter
//   "{^N}{F1}"        Ctrl-N, then F1 (every ^A..^Z, ^@, ^[ ... ^_ works; "^" alone is a caret)
//   "{Right*5}"       five presses of Right
//   "{{"              a literal '{'
//   "{^N}{Wait}{Esc}" Ctrl-N, then Esc typed only once the program waits for a key: polls of a
//                     running search or listing do not see it
// Names: Esc Enter Tab BS (Backspace) Space, F1..F10, Shift-F1.., Ctrl-F1.., Alt-F1..,
// Home End Up Down Left Right PgUp PgDn Ins Del, Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End
// Ctrl-PgUp Ctrl-PgDn.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/keys.h"

namespace vexa::platform {

// How a test failure names a key: "ch:scan", as the device tests spell it.
inline void PrintTo(Key k, std::ostream* os) { *os << int{k.ch} << ':' << int{k.scan}; }

}  // namespace vexa::platform

namespace vexa::testing {

// Parses a script into keys; an unknown name throws std::invalid_argument.
std::vector<platform::Key> keys(std::string_view script);

}  // namespace vexa::testing
