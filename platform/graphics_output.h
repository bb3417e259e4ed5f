// Showing a graphics picture on the terminal: the forms a terminal can show one in, and the
// encoders that turn a framebuffer into the bytes of each form. The terminal device chooses
// the form (see graphics_probe.h) and writes what encodeGraphics returns.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framebuffer.h"
#include "platform/renderer.h"

namespace vexa::platform {

enum class GraphicsForm : std::uint8_t {
  Text,   // character art in colour, which every terminal (and tmux) shows
  Sixel,  // DEC sixel images
  Kitty,  // the kitty graphics protocol
};

// The part of the terminal a picture goes into, in cells (1-based, as cursor addressing
// counts), with the size of one cell in pixels when the terminal told it (0 when unknown).
struct CellArea {
  int column = 1;
  int row = 1;
  int columns = 80;
  int rows = 25;
  int cellWidth = 0;
  int cellHeight = 0;
};

// The bytes that show `picture` in `area` in the given form: as large as fits in its true
// proportions (Framebuffer::xAspect / yAspect; cells about twice as tall as wide when their
// size is unknown), centred, the rest of the area in the picture's background (palette
// entry 0). The bytes place the cursor themselves, never write outside the area, never
// scroll, and end with the attributes reset and ASCII shifted in. `text` is the colour mode
// and character set that character art is written in. An empty result means this build
// cannot encode the form; the device then shows the Text form. Pure: no I/O.
std::string encodeGraphics(GraphicsForm form, const Framebuffer& picture, const CellArea& area,
                           const OutputStyle& text);

// The bytes that take a picture in the given form off the terminal (for kitty: delete its
// images), sent when the program goes back to the text screen; the device repaints the text
// afterwards.
std::string clearGraphics(GraphicsForm form);

}  // namespace vexa::platform
