// Graph lettering and data symbols in the stroke font, drawn through the plot engine's line, so
// that screen and paper show the same text: the text style, characters, texts with line
// breaks, the titles round the plot area and the symbols at data points.
#pragma once

#include <cstdint>
#include <string_view>

#include "plot/plot_engine.h"

namespace vexa::plot {

// Degrees to radians as the text style stores angles.
constexpr Real kDegreesToRadians = 0.0174532;

enum TitlePosition : int { kXAxisTitle = 0, kYAxisTitle = 1, kHeading = 2 };

// Angles in degrees; they are kept in radians.
void setTextStyle(PlotState& plot, Real charsPerInch, Real heightFactor, Real angle, Real slant,
                  Real linesPerInch, std::uint8_t reserved, std::uint8_t flags);

// Width and height of a character cell in working units.
Real cellWidth(const PlotState& plot);
Real cellHeight(const PlotState& plot);

// One glyph centred on the pen, slanted, rotated and underlined as the style says; the pen
// then advances one cell along the text direction. A code without a glyph (outside 29..126)
// draws nothing and advances like a space.
void drawChar(PlotState& plot, std::uint8_t code);
// The characters one after the other; a carriage return starts the next line, lines being
// 1 / linesPerInch inch apart across the text direction. At most 255 characters are drawn.
void drawText(PlotState& plot, std::string_view text);
// A title centred on the plot area: under it (offset inches below the x axis), beside it
// (offset inches left of the y axis, reading upwards) or above it (the heading). The text style
// is kept; an empty text draws nothing.
void drawTitle(PlotState& plot, std::string_view text, Real offset, TitlePosition position);
// Symbol glyph `symbol` centred on each of the first n (at most 100) points, given as axis
// values; symbol 0 draws nothing.
void plotSymbols(PlotState& plot, std::uint8_t symbol, int n, const Real* xs, const Real* ys);

}  // namespace vexa::plot
