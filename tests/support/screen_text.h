// Reading the screen buffer in tests: rows as text, cells' attributes, the cursor, whole
// screens compared.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"

namespace vexa::testing {

// Row row (1..25) as 80 characters, or columns from..to of it (1-based, inclusive).
std::string rowText(const platform::ScreenBuffer& screen, int row);
std::string rowText(const platform::ScreenBuffer& screen, int row, int from, int to);
// Row row without its trailing blanks.
std::string rowTrimmed(const platform::ScreenBuffer& screen, int row);
// Attribute of the cell at column col, row row (1-based).
std::uint8_t attrAt(const platform::ScreenBuffer& screen, int col, int row);
// The cursor as 1-based (column, row).
struct CursorPos {
  int col;
  int row;
  bool operator==(const CursorPos&) const = default;
};
CursorPos cursorAt(const platform::ScreenBuffer& screen);
// How many cells differ between the two screens in character or attribute (cursors aside).
int changedCells(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b);
// Whether the two screens show the same characters in the same attributes (cursors aside).
bool sameCells(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b);
// The whole screen, one line per row, trailing blanks removed (for failure messages).
std::string screenDump(const platform::ScreenBuffer& screen);

}  // namespace vexa::testing
