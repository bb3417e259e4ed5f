// The vector device: the runs of a line's pattern as strokes of the page.
#include "plot/vector_device.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics.h"

namespace vexa::plot {

namespace gr = platform::graphics;

namespace {

struct Point {
  Real x = 0, y = 0;
};

// Cuts the segment a..b to the rectangle [left, right] x [bottom, top] (Liang and Barsky's
// parametric clip); false when nothing of it is inside.
bool clipSegment(Point& a, Point& b, Real left, Real right, Real bottom, Real top) {
  const Real dx = b.x - a.x, dy = b.y - a.y;
  Real t0 = 0, t1 = 1;
  // Each edge as p * t <= q: the part of the segment on its inner side.
  const Real p[4] = {-dx, dx, -dy, dy};
  const Real q[4] = {a.x - left, right - a.x, a.y - bottom, top - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const Real t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const Point start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

}  // namespace

void beginLinePage(const PlotState& plot, const PrinterDescription& page) {
  gr::setLinePage(page.pageWidth, page.pageHeight, plot.xDpi, plot.yDpi);
}

void keepLine(const PlotState& plot, const SteppedLine& line, std::span<const PatternRun> runs) {
  const int dx = std::abs(line.xb - line.xa), dy = std::abs(line.yb - line.ya);
  const bool xMajor = dx >= dy;
  const int steps = std::max(dx, dy);
  const int thickness = plot.lineStyle.thickness;
  // A thick line is drawn t pixels across its longer direction, from -t/2 on: for an even t its
  // middle lies half a pixel before the line's own. A line of one pixel is one pixel wide and
  // high, whatever the shape of the display's pixels; a thick one is thickness pixels across
  // counted vertically, as many inches in any direction.
  const int across = thickness <= 1 ? 1 : xMajor ? thickness : nearestInt(thickness / plot.aspect);
  const Real shift = (across - 1) / 2.0 - across / 2;
  const Real penWidth = thickness > 1 ? thickness / Real(plot.yDpi) : 1 / Real(plot.xDpi);
  const Real penHeight = std::max(thickness, 1) / Real(plot.yDpi);
  // The pixels kept: the plot area, or the page.
  const bool clip = plot.lineStyle.clip;
  const Real left = clip ? plot.left : 0, right = clip ? plot.right : plot.width;
  const Real bottom = clip ? plot.bottom : 0, top = clip ? plot.top : plot.height;
  const Point a{line.x1, line.y1}, d{line.x2 - line.x1, line.y2 - line.y1};
  for (const PatternRun& run : runs) {
    const Real t0 = steps > 0 ? Real(run.first) / steps : 0;
    const Real t1 = steps > 0 ? Real(run.last) / steps : 0;
    Point p{a.x + t0 * d.x, a.y + t0 * d.y}, q{a.x + t1 * d.x, a.y + t1 * d.y};
    if (!clipSegment(p, q, left, right, bottom, top)) continue;
    for (Point* end : {&p, &q}) (xMajor ? end->y : end->x) += shift;
    // Pixel (px, py) covers the square around its centre: its middle lies half a pixel in
    // from the page's corner, and rows count down from the top.
    gr::recordLine((p.x + 0.5) / plot.xDpi, (plot.height - p.y + 0.5) / plot.yDpi,
                   (q.x + 0.5) / plot.xDpi, (plot.height - q.y + 0.5) / plot.yDpi, penWidth,
                   penHeight);
  }
}

}  // namespace vexa::plot
