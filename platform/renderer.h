// Turns the 80 x 25 screen buffer into the bytes that make a terminal show it: only the cells
// that changed since the last frame, PC colours as SGR, code page 437 as UTF-8. No I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace vexa::platform {

// How PC attributes reach the terminal.
enum class ColourMode : std::uint8_t {
  Mono,        // no colour: bold for bright, reverse for a background, blink
  Linux,       // 8 colours with bold as bright (the Linux console)
  Ansi16,      // the 16 ANSI colours (default)
  Ansi256,     // the VGA colours from the 256-colour cube
  TrueColour,  // the exact VGA colours
};

// What the terminal is known to show. The device keeps one; renderFrame reads and updates it.
struct TerminalView {
  ScreenBuffer shown{};
  bool valid = false;  // false: nothing known (first frame, after a resize): repaint all
  int sgrAttr = -1;    // attribute whose SGR is in force, -1 unknown
  int cursorRow = -1;  // where the terminal's cursor is, -1 unknown
  int cursorCol = -1;
};

// The bytes of one frame taking the terminal from `view` to `want`, updating `view`. A
// repaint (view not valid) resets the attributes, clears the whole terminal and writes every
// cell. The frame ends with the cursor at want's cursor, shown, or hidden when that lies
// outside the screen. Nothing changed: an empty string.
std::string renderFrame(TerminalView& view, const ScreenBuffer& want, ColourMode mode);

// The SGR sequence that selects PC attribute `attr` (always starting from a reset).
std::string_view sgrFor(std::uint8_t attr, ColourMode mode);

}  // namespace vexa::platform
