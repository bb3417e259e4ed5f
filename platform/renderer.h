// Turns the 80 x 25 screen buffer into the bytes that make a terminal show it: rows that moved
// as a scroll of their band where the terminal can, then only the cells that still differ, PC
// colours as SGR, code page 437 as UTF-8 (or as ASCII and line drawing on terminals without
// it). No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/output_style.h"

namespace vexa::platform {

// The attribute whose black background fills what lies outside the 80 x 25 screen.
constexpr std::uint8_t kBlackAttr = 0x07;

// What the terminal is known to show. The device keeps one; renderFrame reads and updates it.
struct TerminalView {
  ScreenBuffer shown{};
  bool valid = false;  // false: nothing known (first frame, after a resize): repaint all
  int sgrAttr = -1;    // attribute whose SGR is in force, -1 unknown
  int cursorRow = -1;  // where the terminal's cursor is, -1 unknown
  int cursorCol = -1;
  bool lineDrawing = false;      // the line-drawing set is shifted in (only ever inside a frame)
  int columns = kScreenColumns;  // the terminal's size; a larger one gets black beyond 80 x 25
  int rows = kScreenRows;
  // Rows whose cells are not known (a scroll brought them in).
  std::array<bool, kScreenRows> rowUnknown{};
};

// The bytes of one frame taking the terminal from `view` to `want`, updating `view`. A
// repaint (view not valid) clears the whole terminal to the screen's black, writes every cell
// and paints the cells beyond 80 x 25 black. Otherwise, with a scroll form, bands of rows that
// moved by whole lines are scrolled first where that sends fewer bytes, the margins reset after
// each scroll, and the lines a scroll brings in are written whole (an erase leaves blanks in
// the terminal's default foreground, not the program's). The frame ends with the cursor at
// want's cursor, shown, or hidden when that lies outside the screen, and (Ascii) with ASCII
// shifted in. Nothing changed: an empty string.
std::string renderFrame(TerminalView& view, const ScreenBuffer& want, const OutputStyle& style);
inline std::string renderFrame(TerminalView& view, const ScreenBuffer& want, ColourMode mode) {
  return renderFrame(view, want, OutputStyle{mode, Charset::Utf8});
}

// The SGR sequence that selects PC attribute `attr` (always starting from a reset).
std::string_view sgrFor(std::uint8_t attr, ColourMode mode);

}  // namespace vexa::platform
