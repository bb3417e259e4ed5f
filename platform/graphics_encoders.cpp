// Fitting a picture into a cell area, and the choice of encoder for each graphics form.
#include "platform/graphics_encoders.h"

#include <algorithm>
#include <cmath>

namespace vexa::platform {

bool canEncode(GraphicsForm form) { return form != GraphicsForm::Sixel || canEncodeSixel(); }

bool hasPixels(const Framebuffer& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() >=
             static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

std::string moveCursorTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

CellArea fitPicture(const Framebuffer& picture, const CellArea& area) {
  CellArea fit = area;
  const bool known = area.cellWidth > 0 && area.cellHeight > 0;
  fit.cellWidth = known ? area.cellWidth : kAssumedCellWidth;
  fit.cellHeight = known ? area.cellHeight : kAssumedCellHeight;
  const int columns = std::max(area.columns, 1), rows = std::max(area.rows, 1);
  const double pictureW = double(std::max(picture.width, 1)) * std::max(picture.xAspect, 1);
  const double pictureH = double(std::max(picture.height, 1)) * std::max(picture.yAspect, 1);
  const double scale = std::min(double(columns) * fit.cellWidth / pictureW,
                                double(rows) * fit.cellHeight / pictureH);
  fit.columns =
      std::clamp(static_cast<int>(std::lround(pictureW * scale / fit.cellWidth)), 1, columns);
  fit.rows = std::clamp(static_cast<int>(std::lround(pictureH * scale / fit.cellHeight)), 1, rows);
  fit.column = area.column + (columns - fit.columns) / 2;
  fit.row = area.row + (rows - fit.rows) / 2;
  return fit;
}

ArtSymbols artSymbolsFor(const OutputStyle& text) {
  if (text.charset != Charset::Utf8) return ArtSymbols::Cells;
  return text.colours == ColourMode::Linux ? ArtSymbols::HalfBlocks : ArtSymbols::Braille;
}

namespace {

// An image form: the margins of the area in the background, then the image.
std::string withMargins(const std::string& image, const Framebuffer& picture, const CellArea& area,
                        const CellArea& imageArea, ColourMode mode) {
  if (image.empty()) return {};
  return paintMargins(picture, area, fitPicture(picture, imageArea), mode) + image + "\x1b[0m";
}

}  // namespace

std::string encodeGraphics(GraphicsForm form, const Framebuffer& picture, const CellArea& area,
                           const OutputStyle& text) {
  switch (form) {
    case GraphicsForm::Text:
      return encodeCharacterArt(picture, area, artSymbolsFor(text), text.colours);
    case GraphicsForm::Sixel: {
      // Terminals put the cursor below a sixel image, and one that ends on the bottom row
      // scrolls the screen: the image leaves the last row to the margin.
      CellArea room = area;
      if (room.rows > 1) --room.rows;
      return withMargins(encodeSixel(picture, room), picture, area, room, text.colours);
    }
    case GraphicsForm::Kitty:
      return withMargins(encodeKitty(picture, area), picture, area, area, text.colours);
  }
  return {};
}

std::string clearGraphics(GraphicsForm form) {
  // kitty keeps its images apart from the text: delete ours, freeing its data.
  return form == GraphicsForm::Kitty ? kittyDelete() : std::string();
}

}  // namespace vexa::platform
