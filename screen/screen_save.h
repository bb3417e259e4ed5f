// Saving the whole screen around a pop-up and putting it back, whole or outside a rectangle.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/device.h"

namespace vexa::screen {

// Free memory a screen save needs; below it nothing is saved.
inline constexpr std::size_t kScreenSaveMemory = 4200;

// What saveScreen keeps: the window (absolute, from 1), the cursor relative to it, the current
// attribute and a copy of the 4000-byte cell buffer. An empty save (no cells) restores nothing.
struct ScreenSave {
  std::uint8_t attribute = 0;
  int cursorColumn = 1;
  int cursorRow = 1;
  int windowLeft = 1, windowTop = 1, windowRight = 80, windowBottom = 25;
  std::unique_ptr<platform::Cell[]> cells;  // kScreenRows * kScreenColumns cells, row-major

  bool empty() const { return cells == nullptr; }
};

// Saves the screen into save, or leaves save empty when less than kScreenSaveMemory bytes are
// free.
void saveScreen(ScreenSave& save);
// Puts back the cells, window, attribute and cursor of a save; an empty save does nothing.
void restoreScreen(const ScreenSave& save);
// restoreScreen, then releases the copy.
void restoreScreenAndFree(ScreenSave& save);
// Puts back the saved cells outside columns left..right of rows top..bottom (absolute) and
// leaves the window, attribute and cursor alone. An empty rectangle (left >= right or
// top >= bottom) puts back the whole save as restoreScreen does.
void restoreOutside(const ScreenSave& save, int left, int top, int right, int bottom);

}  // namespace vexa::screen
