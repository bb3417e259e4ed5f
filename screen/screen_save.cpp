// Screen saves: copies of the cell buffer.
#include "screen/screen_save.h"

#include <algorithm>

#include "platform/memory.h"
#include "screen/console.h"

namespace vexa::screen {

namespace {

// Copies the cell buffer, the window, the attribute and the cursor into a ScreenSave and puts them
// back, whole or outside a rectangle. Both ways back copy cells row by row through restoreCells,
// but only the whole restore sets the window, attribute and cursor. A save without cells counts as
// empty, and the restores then do nothing.
constexpr int kCols = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;

// Copies columns from..to (1-based, inclusive) of screen row `row` out of the save.
void restoreCells(const ScreenSave& save, int row, int from, int to) {
  // Clamping and the test below let restoreOutside pass a strip beyond the edge: with left 1 the
  // range is 1..0 and with right 80 it is 81..80, and both copy nothing.
  from = std::max(from, 1);
  to = std::min(to, kCols);
  if (row < 1 || row > kRows || from > to) return;
  const platform::Cell* source =
      &save.cells[static_cast<std::size_t>((row - 1) * kCols + from - 1)];
  std::copy(source, source + (to - from + 1), &screen().cells[row - 1][from - 1]);
}

}  // namespace

void saveScreen(ScreenSave& save) {
  // Dropped first, so that a save given up for lack of memory ends empty and cannot bring back an
  // older screen.
  save.cells.reset();
  if (platform::freeMemory() < kScreenSaveMemory) return;
  const Window window = currentWindow();
  save.attribute = textAttr;
  save.cursorColumn = whereX();
  save.cursorRow = whereY();
  save.windowLeft = window.left;
  save.windowTop = window.top;
  save.windowRight = window.right;
  save.windowBottom = window.bottom;
  save.cells = std::make_unique<platform::Cell[]>(static_cast<std::size_t>(kRows * kCols));
  const ScreenBuffer& buffer = screen();
  for (int r = 0; r < kRows; ++r)
    std::copy(buffer.cells[r], buffer.cells[r] + kCols,
              &save.cells[static_cast<std::size_t>(r * kCols)]);
}

void restoreScreen(const ScreenSave& save) {
  if (save.empty()) return;
  for (int r = 1; r <= kRows; ++r) restoreCells(save, r, 1, kCols);
  setWindow(save.windowLeft, save.windowTop, save.windowRight, save.windowBottom);
  textAttr = save.attribute;
  // Set directly so that a hidden cursor (below the screen) comes back hidden.
  screen().cursorCol = save.windowLeft - 1 + save.cursorColumn - 1;
  screen().cursorRow = save.windowTop - 1 + save.cursorRow - 1;
}

void restoreScreenAndFree(ScreenSave& save) {
  restoreScreen(save);
  save.cells.reset();
}

void restoreOutside(const ScreenSave& save, int left, int top, int right, int bottom) {
  if (save.empty()) return;
  if (left >= right || top >= bottom) {
    restoreScreen(save);
    return;
  }
  for (int r = 1; r <= kRows; ++r) {
    if (r < top || r > bottom) {
      restoreCells(save, r, 1, kCols);
    } else {
      // With left 30 and right 51 the strips are columns 1..29 and 52..80.
      restoreCells(save, r, 1, left - 1);
      restoreCells(save, r, right + 1, kCols);
    }
  }
}

}  // namespace vexa::screen
