// Framed boxes: three border styles, and the panel variant with scroll marks on its right edge.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::screen {

// Border styles: top-left, horizontal, top-right, vertical, bottom-left, bottom-right (CP437).
inline constexpr char kBorderStyles[3][7] = {
    {' ', ' ', ' ', ' ', ' ', ' ', 0},                    // 0 blank frame
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9', 0},  // 1 single line
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC', 0},  // 2 double line
};

// Scroll marks of drawPanel.
enum PanelArrows : std::uint8_t { kNoArrows = 0, kArrowUp = 1, kArrowDown = 2, kArrowsBoth = 3 };

// Draws a frame around an inner area of width x height cells whose top-left frame corner is at
// (column, row), absolute; the title is centred in the top line (cut to the width). Styles
// above 2 draw style 2. Afterwards the window is the inner area and the current attribute is
// attr (unmapped); clear blanks the inner area.
void drawBox(std::string_view title, bool clear, int style, std::uint8_t attr, int column, int row,
             int width, int height);

// drawBox with scroll marks: arrows put an up, a down or an up-down arrow into the right
// corners, and marker (inner row from 1, 0 none) replaces that row's right edge with a block.
void drawPanel(std::string_view title, bool clear, int style, std::uint8_t attr, int column,
               int row, int width, int height, int arrows, int marker);

}  // namespace vexa::screen
