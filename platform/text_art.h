// Character art: a framebuffer drawn with block characters in colour, which every terminal
// shows (tmux too): 2 x 2 pixels a cell from the quadrant blocks with UTF-8 (1 x 2 from the
// half blocks on the Linux console, whose font has no quadrants), one a cell (a coloured
// blank, or '#' in monochrome) without.
#pragma once

#include <string>

#include "platform/graphics_output.h"

namespace vexa::platform {

// Where in an area the picture goes: the cells (1-based, as the area counts) of the largest
// rectangle with the picture's proportions, centred.
struct ArtPlace {
  int column;
  int row;
  int columns;
  int rows;
};
ArtPlace placePicture(const Framebuffer& picture, const CellArea& area);

// The GraphicsForm::Text encoding of encodeGraphics. Each sub-cell pixel takes the colour
// that covers most of its part of the picture, any colour but the background winning over
// the background, so that thin lines survive the scaling down; each cell shows its two most
// frequent colours.
std::string characterArt(const Framebuffer& picture, const CellArea& area, const OutputStyle& text);

}  // namespace vexa::platform
