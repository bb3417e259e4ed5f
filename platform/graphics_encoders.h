// The forms in which a graphics picture reaches a terminal, as pure functions from a
// framebuffer to the bytes that show it: the kitty graphics protocol, sixel, and character art
// in colour for an area of text cells; the choice among them that the terminal device makes;
// (the PNG file that VEXA_GRAPHICS=png:PATH asks for is platform/png_writer.h, included here).
// Nothing here writes to a terminal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framebuffer.h"
#include "platform/output_style.h"
#include "platform/png_writer.h"

namespace vexa::platform {

// The cell size assumed when the terminal does not tell it: most fonts are twice as tall as
// wide.
constexpr int kAssumedCellWidth = 8;
constexpr int kAssumedCellHeight = 16;

// A rectangle of text cells: the top-left cell counted from 0 (the terminal's first column
// and row are 0) and the size in cells, with the size of one cell in pixels when the
// terminal told it (0 x 0 when not: then kAssumedCellWidth x kAssumedCellHeight).
struct CellArea {
  int column = 0;
  int row = 0;
  int columns = 80;
  int rows = 25;
  int cellWidth = 0;
  int cellHeight = 0;
};

enum class GraphicsForm : std::uint8_t {
  Text,   // character art in colour, which every terminal (and tmux) shows
  Sixel,  // DEC sixel images
  Kitty,  // the kitty graphics protocol
};

// The symbols of character art and the sub-cells of a cell each one shows.
enum class ArtSymbols : std::uint8_t {
  Blocks,      // quadrants, 2 x 2 in two colours
  Sextants,    // 2 x 3 in two colours
  Braille,     // 2 x 4 dots in one colour on the background
  HalfBlocks,  // 1 x 2 in two colours: the Linux console's font has no finer blocks
  Cells,       // 1 x 1: a coloured blank, or '#' in monochrome; plain ASCII
};

// True when this run can write the form (sixel needs libchafa, in the build and on the machine;
// the others are always there).
bool canEncode(GraphicsForm form);

// The part of area the picture fills: the largest rectangle of whole cells with the picture's
// proportions (its pixel shape included), to the nearest cell, centred in area; its cell size
// is the one the encoders work with (the assumed one when area's is unknown).
CellArea fitPicture(const Framebuffer& picture, const CellArea& area);

// The bytes that show `picture` in `area` in the given form: as large as fits in its true
// proportions, centred, the rest of the area in the picture's background (palette entry 0).
// The bytes place the cursor themselves, never write outside the area, never scroll (a sixel
// image leaves the area's last row free, as terminals move the cursor below the image), and
// end with the attributes reset. Text is character art in artSymbolsFor(text) and the colour
// mode of `text`, which also colours the background around a kitty or sixel image. An empty
// result means this build cannot encode the form; the device then shows the Text form.
std::string encodeGraphics(GraphicsForm form, const Framebuffer& picture, const CellArea& area,
                           const OutputStyle& text);
// The bytes that take a picture in the given form off the terminal (for kitty: delete its
// image), sent when the program goes back to the text screen; the device repaints the text
// afterwards.
std::string clearGraphics(GraphicsForm form);

// The symbols that look best on a terminal of the given colours and character set: braille on
// UTF-8 terminals (the finest grid, and one-pixel lines stay thin), half blocks on the Linux
// console, one cell a pixel without UTF-8 (no byte beyond ASCII).
ArtSymbols artSymbolsFor(const OutputStyle& text);

// Kitty graphics protocol: the cursor moved to the fitted area, then image `imageId` sent as
// 24-bit RGB (deflated when zlib is built in) in chunks of at most 4096 base64 bytes, shown
// scaled by the terminal to the fitted cells, the cursor left where it was and replies
// suppressed. An older image of the same id is deleted first.
constexpr unsigned kKittyImageId = 1;
std::string encodeKitty(const Framebuffer& picture, const CellArea& area,
                        unsigned imageId = kKittyImageId);
// Deletes image imageId and frees its data (when leaving graphics).
std::string kittyDelete(unsigned imageId = kKittyImageId);

// Sixel: the cursor moved to the fitted area, then the picture scaled to its pixels. Empty
// when there is no sixel encoder: a build without libchafa, or a machine without the library
// (it is opened on the first call, which canEncodeSixel makes too).
std::string encodeSixel(const Framebuffer& picture, const CellArea& area);
bool canEncodeSixel();

// Character art for the fitted area: each cell shows up to two colours of the picture in its
// sub-cells (see ArtSymbols). A sub-cell that holds any pixel not of the background colour
// (palette entry 0) takes the commonest such colour, so that one-pixel lines survive the
// scaling; where the background shares a cell with inks, every ink sub-cell is drawn in the
// cell's commonest ink, so that crossing lines keep their shape. Every row starts with a
// cursor move; colours go out in the terminal's colour mode (Mono: the glyphs alone) and the
// attributes are reset at the end. Cells of the area outside the fitted part (all of it for a
// picture without pixels) are blanks in the background colour. Cells never sends a byte
// beyond ASCII.
std::string encodeCharacterArt(const Framebuffer& picture, const CellArea& area, ArtSymbols symbols,
                               ColourMode mode);

// Blanks in the picture's background colour (palette entry 0) over the cells of area outside
// `keep`: the margins around an image that covers `keep`.
std::string paintMargins(const Framebuffer& picture, const CellArea& area, const CellArea& keep,
                         ColourMode mode);

// The cursor move to a cell (0-based column and row).
std::string moveCursorTo(int column, int row);

// True when the picture has pixels to show: a positive size and all its pixels.
bool hasPixels(const Framebuffer& picture);

}  // namespace vexa::platform
