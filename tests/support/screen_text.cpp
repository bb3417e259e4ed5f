// Screen reading helpers for tests.
#include "tests/support/screen_text.h"

namespace vexa::testing {

// Nothing checks the range, so row and columns must lie on the screen; from greater than to gives
// an empty string.
std::string rowText(const platform::ScreenBuffer& screen, int row, int from, int to) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(screen.cells[row - 1][c - 1].ch);
  return text;
}

std::string rowText(const platform::ScreenBuffer& screen, int row) {
  return rowText(screen, row, 1, 80);
}

std::string rowTrimmed(const platform::ScreenBuffer& screen, int row) {
  std::string text = rowText(screen, row);
  // In a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is erased.
  // With "AB" and blanks it returns 1, and erasing starts at 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::uint8_t attrAt(const platform::ScreenBuffer& screen, int col, int row) {
  return screen.cells[row - 1][col - 1].attr;
}

CursorPos cursorAt(const platform::ScreenBuffer& screen) {
  return {screen.cursorCol + 1, screen.cursorRow + 1};
}

int changedCells(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b) {
  int changed = 0;
  for (int r = 0; r < platform::kScreenRows; ++r)
    for (int c = 0; c < platform::kScreenColumns; ++c)
      changed += a.cells[r][c] == b.cells[r][c] ? 0 : 1;
  return changed;
}

bool sameCells(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b) {
  return changedCells(a, b) == 0;
}

std::string screenDump(const platform::ScreenBuffer& screen) {
  std::string dump;
  // A blank row still adds its newline, so line n of the dump is row n of the screen.
  for (int r = 1; r <= platform::kScreenRows; ++r) dump += rowTrimmed(screen, r) + "\n";
  return dump;
}

}  // namespace vexa::testing
