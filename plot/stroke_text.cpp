// Stroke text, titles and symbols.
#include "plot/stroke_text.h"

#include <algorithm>
#include <cmath>

#include "plot/stroke_font.h"

namespace vexa::plot {

// Draws lettering and data symbols as pen strokes in working coordinates. The style set here and
// the pen position, both held in plot, steer everything: drawChar maps each glyph point through
// GlyphPlacer, joins the points with drawLine and advances the pen, and drawText repeats that per
// character. drawTitle and plotSymbols place the pen first and then rely on those two.
// charsPerInch and linesPerInch are used as divisors, so they must not be 0.
void setTextStyle(PlotState& plot, Real charsPerInch, Real heightFactor, Real angle, Real slant,
                  Real linesPerInch, std::uint8_t reserved, std::uint8_t flags) {
  plot.textStyle = {charsPerInch,
                    heightFactor,
                    angle * kDegreesToRadians,
                    slant * kDegreesToRadians,
                    linesPerInch,
                    reserved,
                    flags};
}

Real cellWidth(const PlotState& plot) { return plot.x.unitsPerInch / plot.textStyle.charsPerInch; }
// Divides by charsPerInch just as cellWidth does, so a cell spans equal inches both ways and can
// be rotated in cell units without distortion; heightFactor is applied later, in drawChar.
Real cellHeight(const PlotState& plot) { return plot.y.unitsPerInch / plot.textStyle.charsPerInch; }

namespace {

// A point of a glyph in cell units, slanted and rotated as the style says, then placed in
// working coordinates round the origin (x0, y0).
struct GlyphPlacer {
  // A reference, while the members below are computed once: a placer must not outlive its plot,
  // nor be reused after a style change.
  const TextStyle& style;
  Real shear, cosA, sinA, cw, ch, x0, y0;

  GlyphPlacer(const PlotState& plot, Real ox, Real oy)
      : style(plot.textStyle),
        shear(std::sin(style.slant) / std::cos(style.slant)),
        cosA(std::cos(style.angle)),
        sinA(std::sin(style.angle)),
        cw(cellWidth(plot)),
        ch(cellHeight(plot)),
        x0(ox),
        y0(oy) {}

  void place(Real x, Real y, Real& X, Real& Y) const {
    if (style.slant != 0) x += y * shear;
    if (style.angle != 0) {
      // Held in rx because the next line still needs the unrotated x.
      const Real rx = x * cosA - y * sinA;
      y = x * sinA + y * cosA;
      x = rx;
    }
    X = x * cw + x0;
    Y = y * ch + y0;
  }
};

}  // namespace

void drawChar(PlotState& plot, std::uint8_t code) {
  const Real x0 = plot.posX, y0 = plot.posY;
  const GlyphPlacer placer(plot, x0, y0);
  const Real hf = plot.textStyle.heightFactor;
  Real prevX = x0, prevY = y0;
  bool first = true;
  for (const std::int16_t w : glyphWords(code)) {
    const int a = std::abs(w) / 10;
    int b = std::abs(w) % 10;
    if (b == 0) b = -3;
    Real X, Y;
    // Column 5, row 6 is the pen position. Word 92 gives x = 4 / 12 and y = -4 / 6 * hf; word 50
    // has its row turned into -3, so y = -1.5 * hf.
    placer.place((a - 5) / 12.0, (b - 6) / 6.0 * hf, X, Y);
    if (!first && w > 0) drawLine(plot, prevX, prevY, X, Y);
    prevX = X;
    prevY = Y;
    first = false;
  }
  if (plot.textStyle.flags & kUnderline) {
    Real ax, ay, bx, by;
    placer.place(-0.5, -0.75 * hf, ax, ay);
    placer.place(0.5, -0.75 * hf, bx, by);
    drawLine(plot, ax, ay, bx, by);
  }
  if (plot.textStyle.angle == 0) {
    plot.posX = x0 + placer.cw;
    plot.posY = y0;
  } else {
    plot.posX = x0 + placer.cosA * placer.cw;
    plot.posY = y0 + placer.sinA * placer.ch;
  }
}

void drawText(PlotState& plot, std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  const Real dx = plot.x.unitsPerInch / plot.textStyle.linesPerInch;
  const Real dy = plot.y.unitsPerInch / plot.textStyle.linesPerInch;
  const Real angle = plot.textStyle.angle;
  auto setNextLine = [&] {
    if (angle == 0) {
      plot.lineStartX = plot.posX;
      plot.lineStartY = plot.posY - dy;
    } else {
      // The step is perpendicular to the text: at 90 degrees the next line starts dx to the right
      // at nearly the same height.
      plot.lineStartX = plot.posX + std::sin(angle) * dx;
      plot.lineStartY = plot.posY - std::cos(angle) * dy;
    }
  };
  // Taken before any character is drawn, because drawChar moves the pen away from the start of the
  // line.
  setNextLine();
  for (const char c : text) {
    // Only a carriage return breaks the line; a line feed is code 10, which has no glyph and
    // advances like a space.
    if (c == '\r') {
      moveTo(plot, plot.lineStartX, plot.lineStartY);
      setNextLine();
    } else {
      drawChar(plot, static_cast<std::uint8_t>(c));
    }
  }
}

void drawTitle(PlotState& plot, std::string_view text, Real offset, TitlePosition position) {
  if (text.empty()) return;
  const TextStyle saved = plot.textStyle;
  const Real n = static_cast<Real>(std::min<std::size_t>(text.size(), 255));
  const PlotAxis& ax = plot.x;
  const PlotAxis& ay = plot.y;
  Real x, y;
  if (position == kYAxisTitle) {
    x = ax.workingMinimum - offset * ax.unitsPerInch;
    plot.textStyle.angle = 90 * kDegreesToRadians;
  } else {
    // Characters are centred on the pen, so n of them span n - 1 cells between first and last
    // centre: 5 characters of width 0.5 in an area from 0 to 10 start at 4 and end at 6.
    x = ax.workingMinimum +
        ((ax.workingMaximum - ax.workingMinimum) - (n - 1) * cellWidth(plot)) / 2;
    plot.textStyle.angle = 0;
  }
  if (position == kXAxisTitle) {
    y = ay.workingMinimum - offset * ay.unitsPerInch;
  } else if (position == kYAxisTitle) {
    y = ay.workingMinimum +
        ((ay.workingMaximum - ay.workingMinimum) - (n - 1) * cellHeight(plot)) / 2;
  } else {
    y = ay.workingMaximum + offset * ay.unitsPerInch;
  }
  moveTo(plot, x, y);
  drawText(plot, text);
  // Restores the style only; the pen stays where the title left it.
  plot.textStyle = saved;
}

void plotSymbols(PlotState& plot, std::uint8_t symbol, int n, const Real* xs, const Real* ys) {
  n = std::clamp(n, 0, 100);
  if (symbol == 0) return;
  for (int i = 0; i < n; ++i) {
    // Needed for each point, since drawChar advances the pen; the symbol also takes on the current
    // slant, angle and underline.
    moveToValue(plot, xs[i], ys[i]);
    drawChar(plot, symbol);
  }
}

}  // namespace vexa::plot
