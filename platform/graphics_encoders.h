// The forms in which a graphics picture reaches a terminal, as pure functions from a
// framebuffer to the bytes that show it: the kitty graphics protocol, sixel, and character art
// (blocks, sextants or braille in colour) for an area of text cells; and the PNG file that
// VEXA_GRAPHICS=png:PATH asks for. Nothing here writes to a terminal.
#pragma once

#include <string>

#include "platform/framebuffer.h"
#include "platform/renderer.h"

namespace vexa::platform {

// A rectangle of text cells, 0-based top-left cell and size, and the size of one cell in
// pixels (8 x 16 when the terminal does not say). The picture is fitted into it in its true
// proportions (the framebuffer's pixel shape included) and centred.
struct CellArea {
  int column = 0;
  int row = 0;
  int columns = 80;
  int rows = 25;
  int cellWidth = 8;
  int cellHeight = 16;
};

enum class GraphicsForm { Kitty, Sixel, CharacterArt };
enum class ArtSymbols { Blocks, Sextants, Braille };

// True when this build can write the form (sixel needs libchafa; the others are always there).
bool canEncode(GraphicsForm form);
// True when this build can write PNG files (libpng).
bool canWritePng();

// The part of area the picture fills: the largest rectangle of whole cells with the picture's
// proportions, centred in area.
CellArea fitPicture(const Framebuffer& picture, const CellArea& area);

// Kitty graphics protocol: the cursor moved to the fitted area, then image `imageId` sent as
// 24-bit RGB (deflated when zlib is built in) in chunks of at most 4096 base64 bytes, shown
// scaled by the terminal to the fitted cells, the cursor left where it was and replies
// suppressed. An older image of the same id is deleted first.
std::string encodeKitty(const Framebuffer& picture, const CellArea& area, unsigned imageId = 1);
// Deletes image imageId and frees its data (when leaving graphics).
std::string kittyDelete(unsigned imageId = 1);

// Sixel: the cursor moved to the fitted area, then the picture scaled to its pixels. Empty
// when this build has no sixel encoder.
std::string encodeSixel(const Framebuffer& picture, const CellArea& area);

// Character art for the fitted area: each cell shows up to two colours of the picture in
// sub-cells (Blocks 2 x 2, Sextants 2 x 3, Braille 2 x 4 dots in one colour on the
// background). A sub-cell that holds any pixel not of the background colour (palette entry 0)
// takes the commonest such colour, so that one-pixel lines survive the scaling. Every row
// starts with a cursor move; colours are sent in the terminal's colour mode (Mono: the glyphs
// alone) and the attributes reset at the end. Cells of the area outside the fitted part are
// cleared to the background.
std::string encodeCharacterArt(const Framebuffer& picture, const CellArea& area, ArtSymbols symbols,
                               ColourMode mode);

// Writes the picture as an indexed-colour PNG (its pixel shape in the pHYs chunk). False when
// the file cannot be written or this build has no PNG support.
bool writePng(const Framebuffer& picture, const std::string& path);

}  // namespace vexa::platform
