// Framed boxes, written straight into the screen buffer one line at a time.
#include "screen/boxes.h"

#include <algorithm>
#include <string>

#include "screen/console.h"

namespace vexa::screen {

namespace {

constexpr char kUpArrow = 24;
constexpr char kDownArrow = 25;
constexpr char kUpDownArrow = 18;
constexpr char kMarker = static_cast<char>(254);

// Writes text with attr at absolute (column, row), clipped to the screen.
void putLine(std::string_view text, std::uint8_t attr, int column, int row) {
  if (row < 1 || row > platform::kScreenRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c >= 1 && c <= platform::kScreenColumns)
      screen().cells[row - 1][c - 1] = {static_cast<std::uint8_t>(text[i]), attr};
  }
}

// A horizontal frame line: left corner, width horizontals, right corner.
std::string frameLine(char left, char horizontal, char right, int width) {
  std::string line(static_cast<std::size_t>(width) + 2, horizontal);
  line.front() = left;
  line.back() = right;
  return line;
}

}  // namespace

void drawBox(std::string_view title, bool clear, int style, std::uint8_t attr, int column, int row,
             int width, int height) {
  drawPanel(title, clear, style, attr, column, row, width, height, kNoArrows, 0);
}

void drawPanel(std::string_view title, bool clear, int style, std::uint8_t attr, int column,
               int row, int width, int height, int arrows, int marker) {
  const char* border = kBorderStyles[std::clamp(style, 0, 2)];
  width = std::max(width, 0);
  height = std::max(height, 0);
  const bool upMark = arrows == kArrowUp || arrows == kArrowsBoth;
  const bool downMark = arrows == kArrowDown || arrows == kArrowsBoth;

  std::string top = frameLine(border[0], border[1], border[2], width);
  std::string bottom = frameLine(border[4], border[1], border[5], width);
  if (arrows == kArrowsBoth) {
    top.back() = kUpDownArrow;
    bottom.back() = kUpDownArrow;
  } else if (upMark) {
    top.back() = kUpArrow;
  } else if (downMark) {
    bottom.back() = kDownArrow;
  }
  if (width > 0 && upMark) top[static_cast<std::size_t>(width)] = ' ';
  if (width > 0 && downMark) bottom[static_cast<std::size_t>(width)] = ' ';

  // The title leans left by half a cell when it cannot be centred exactly.
  title = title.substr(0, static_cast<std::size_t>(width));
  const std::size_t k = (static_cast<std::size_t>(width) - title.size()) / 2;
  top.replace(1 + k, title.size(), title);

  putLine(top, attr, column, row);
  const int markerRow = std::min(marker, height);
  const std::string vertical(1, border[3]);
  for (int r = 1; r <= height; ++r) {
    putLine(vertical, attr, column, row + r);
    putLine(r == markerRow ? std::string(1, kMarker) : vertical, attr, column + width + 1, row + r);
  }
  putLine(bottom, attr, column, row + height + 1);

  // A box that reaches past the screen keeps a window on the screen.
  const int left = std::clamp(column + 1, 1, platform::kScreenColumns);
  const int topRow = std::clamp(row + 1, 1, platform::kScreenRows);
  const int right = std::clamp(column + width, left, platform::kScreenColumns);
  const int bottomRow = std::clamp(row + height, topRow, platform::kScreenRows);
  setWindow(left, topRow, right, bottomRow);
  textAttr = attr;
  if (clear) clearWindow();
}

}  // namespace vexa::screen
