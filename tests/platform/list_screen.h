// A data-editor-like screen for the renderer's tests and benchmarks: 20 rows of numbers from
// row `first` on, in columns 1..51 in light cyan, a hint beside the first, the current cell
// highlighted on the last. listScreen(first + 1) is the same list one row further down.
#pragma once

#include <string>

#include "platform/device.h"

namespace vexa::platform {

inline ScreenBuffer listScreen(int first) {
  ScreenBuffer s;
  auto write = [&s](int row, int col, const std::string& text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
      s.cells[row][col + static_cast<int>(i)] = {static_cast<std::uint8_t>(text[i]), attr};
  };
  for (auto& row : s.cells)
    for (Cell& cell : row) cell = {' ', 0x03};
  write(0, 0, " Edit data", 0x03);
  for (int line = 0; line < 20; ++line) {
    const int number = first + line;
    std::string text = std::to_string(number) + ".      " + std::to_string(number * 0.01);
    text.resize(32, ' ');
    text += std::to_string(100.0 / (number + 1));
    text.resize(51, ' ');
    write(4 + line, 0, text, 0x0B);
  }
  write(4, 51, "^G=Goto line #", 0x03);
  for (int c = 11; c < 26; ++c) s.cells[23][c].attr = 0x30;
  s.cursorRow = 23;
  s.cursorCol = 11;
  return s;
}

}  // namespace vexa::platform
