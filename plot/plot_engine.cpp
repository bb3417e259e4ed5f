// The plot engine: page layout, pixel conversion and the pixel line.
#include "plot/plot_engine.h"

#include <climits>
#include <cmath>
#include <vector>

#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "plot/vector_device.h"

namespace vexa::plot {

namespace gr = platform::graphics;

PlotState plotState;

void initPlotEngine() {
  printerDescription = PrinterDescription{};
  readPrinterDescription(kPrinterDescriptionFile, printerDescription);
  setGraphDefaults(graphSettings, printerDescription);
}

namespace {

constexpr const char* kErrorTexts[] = {
    "",
    "Graph sizing error",
    "Not enough memory",
    "Incorrectly defined graph axes",
    "Log scale range (<=0)",
    "Printer not ready",
};

void fail(PlotState& plot, int code) {
  plot.plotErrorCode = code;
  plot.plotErrorText = code > 0 && code <= kPlotPrinterNotReady ? kErrorTexts[code] : "";
}

int truncInt(Real v) {
  if (!(v > INT_MIN / 2) || !(v < INT_MAX / 2)) return v > 0 ? INT_MAX / 2 : INT_MIN / 2;
  return static_cast<int>(v);
}

bool usable(const AxisSettings& a) {
  return a.length > 0 && std::isfinite(a.length) && std::isfinite(a.minimum) &&
         std::isfinite(a.maximum) && a.maximum > a.minimum;
}

// Shortens length and margin together when they do not fit on a page of size pageSize.
void fitToPage(Real& length, Real& margin, Real pageSize) {
  const Real f = (length + margin) / pageSize;
  if (f > 1) {
    length /= f;
    margin /= f;
  }
}

// Screen: opens graphics (unless a plot is open) and lays the page out, centred, on it.
// Returns false with the error set when graphics cannot be opened.
bool prepareScreen(PlotState& plot, const PrinterDescription& page) {
  if (!plot.initialised) {
    const int result = gr::openGraph();
    if (result != gr::grOk) {
      plot.plotErrorCode = result;
      plot.plotErrorText = gr::graphErrorMsg(result);
      return false;
    }
    plot.maxX = gr::getMaxX();
    plot.maxY = gr::getMaxY();
  }
  gr::setColour(gr::getMaxColour());
  int xasp = 1, yasp = 1;
  gr::getAspectRatio(xasp, yasp);
  const Real maxX = plot.maxX, maxY = plot.maxY;
  const Real s = (maxX / maxY) * (Real(xasp) / Real(yasp));
  if (page.pageWidth / page.pageHeight >= s) {
    plot.width = plot.maxX;
    plot.xDpi = nearestInt(maxX / page.pageWidth);
    plot.yDpi = nearestInt(plot.xDpi * Real(xasp) / Real(yasp));
    plot.height = nearestInt(plot.yDpi * page.pageHeight);
  } else {
    plot.height = plot.maxY;
    plot.yDpi = nearestInt(maxY / page.pageHeight);
    plot.xDpi = nearestInt(plot.yDpi * Real(yasp) / Real(xasp));
    plot.width = nearestInt(plot.xDpi * page.pageWidth);
  }
  if (plot.xDpi < 1 || plot.yDpi < 1) {  // a page too large to show a single dot per inch
    if (!plot.initialised) gr::closeGraph();
    fail(plot, kPlotBadAxes);
    return false;
  }
  // Rounding may make the page a pixel larger than the screen: keep the viewport on it.
  const int vx = std::max(0, (plot.maxX - plot.width) / 2);
  const int vy = std::max(0, (plot.maxY - plot.height) / 2);
  gr::setViewport(vx, vy, std::min(plot.maxX, vx + plot.width),
                  std::min(plot.maxY, vy + plot.height), false);
  beginLinePage(plot, page);
  return true;
}

// Printer: densities and raster size from the description, the printer test, the raster.
bool preparePrinter(PlotState& plot, const GraphSettings& settings,
                    const PrinterDescription& page) {
  const bool high = settings.resolution == kHigh;
  plot.yDpi = page.yDpi * (high ? 2 : 1);
  plot.xDpi = settings.resolution == kLow ? page.xDpiLow : page.xDpiHigh;
  const Real w = std::round(plot.xDpi * page.pageWidth);
  const Real h = std::round(plot.yDpi * page.pageHeight);
  plot.width = w > kMaxRasterWidth ? kMaxRasterWidth + 1 : static_cast<int>(w);
  plot.height = h > 16 * (kMaxRasterBands + 1) ? 16 * (kMaxRasterBands + 1) : static_cast<int>(h);
  const int bands = high ? plot.height / 16 : plot.height / 8;
  bool opened = false;
  if (!platform::printerReady(&opened)) {
    fail(plot, kPlotPrinterNotReady);
    return false;
  }
  plot.printerOpened = plot.printerOpened || opened;
  auto giveUp = [&plot](int code) {
    if (plot.printerOpened) platform::closePrinter();
    plot.printerOpened = false;
    fail(plot, code);
    return false;
  };
  if (!plot.initialised) {
    if (plot.width > kMaxRasterWidth || bands > kMaxRasterBands) return giveUp(kPlotSizingError);
    if (platform::freeMemory() < rasterNeed(plot.width, bands, high)) return giveUp(kPlotNoMemory);
    allocateRaster(plot.raster, settings.resolution, plot.width, bands);
  }
  return true;
}

// Per axis: units per inch, the plot area's pixel range, pixels per unit.
void layOutAxis(PlotAxis& axis, Real length, int dpi, int& low, int& high) {
  const Real range = axis.workingMaximum - axis.workingMinimum;
  axis.unitsPerInch = range / length;
  low = truncInt(dpi * axis.margin);
  high = low + truncInt(dpi * length);
  axis.pixelsPerUnit = (high - low) / range;
}

// A pixel of the line: through setDot when the whole line lies inside the check rectangle,
// else through plotDot.
inline void dot(PlotState& plot, bool checked, int px, int py) {
  if (checked) {
    plotDot(plot, px, py);
  } else {
    setDot(plot, px, py);
  }
}

// The Bresenham line from (xa, ya) to (xb, yb) with thickness and the carried dash pattern.
// With runs, the steps at which the pattern drew are added to it.
void pixelLine(PlotState& plot, int xa, int ya, int xb, int yb, bool checked,
               std::vector<PatternRun>* runs) {
  const LineStyle& style = plot.lineStyle;
  int dx = std::abs(xb - xa), dy = std::abs(yb - ya);
  const int sx = xb >= xa ? 1 : -1, sy = yb >= ya ? 1 : -1;
  // A unit of 0 (or less) would make the step infinite: the pattern then stays on its first bit.
  const Real unit = style.unit > 1e-6 ? style.unit : 1e-6;
  const bool xMajor = dx >= dy;
  int straightX = sx, straightY = 0, t = style.thickness;
  Real patternStep = 1 / (unit / plot.aspect);
  if (!xMajor) {
    std::swap(dx, dy);
    straightX = 0;
    straightY = sy;
    t = nearestInt(style.thickness / plot.aspect);
    patternStep = 1 / unit;
  }
  const int h = t / 2;
  int e = 2 * dy - dx;
  const int diagonalIncrement = 2 * dy - 2 * dx, straightIncrement = 2 * dy;
  Real& position = plot.patternPosition;
  position -= patternStep;
  int x = xa, y = ya;
  for (int i = 0; i <= dx; ++i) {
    position += patternStep;
    if (!(position < 17.0)) position = 1.0;
    const int bit = std::clamp(static_cast<int>(position), 1, 16);
    if (style.pattern & (1u << (bit - 1))) {
      if (runs != nullptr) {
        if (!runs->empty() && runs->back().last == i - 1)
          runs->back().last = i;
        else
          runs->push_back({i, i});
      }
      if (style.thickness <= 1) {
        dot(plot, checked, x, y);
      } else if (xMajor) {
        for (int k = -h; k <= t - h - 1; ++k) dot(plot, checked, x, y + k);
      } else {
        for (int k = -h; k <= t - h - 1; ++k) dot(plot, checked, x + k, y);
      }
    }
    if (e >= 0) {
      x += sx;
      y += sy;
      e += diagonalIncrement;
    } else {
      x += straightX;
      y += straightY;
      e += straightIncrement;
    }
  }
}

// Pixels from the axis' start to a working coordinate, held to +-32767.
Real clampedPixel(Real v, const PlotAxis& axis) {
  const Real p = (v - axis.workingMinimum) * axis.pixelsPerUnit;
  if (p >= 32767) return 32767;
  if (p <= -32767 || std::isnan(p)) return -32767;
  return p;
}

int toPixel(Real v, const PlotAxis& axis, int offset) {
  return static_cast<int>(std::round(clampedPixel(v, axis))) + offset;
}

}  // namespace

int nearestInt(Real v) {
  if (!(v > INT_MIN / 2) || !(v < INT_MAX / 2)) return v > 0 ? INT_MAX / 2 : INT_MIN / 2;
  return static_cast<int>(std::round(v));
}

Real safeLog10(Real v) { return v <= 0 ? 0 : std::log(v) / std::log(10.0); }

void beginPlot(PlotState& plot, GraphSettings& settings, const PrinterDescription& page,
               PlotDevice device) {
  plot.plotErrorCode = 0;
  plot.plotErrorText.clear();
  plot.x.workingMinimum = settings.x.minimum;
  plot.x.workingMaximum = settings.x.maximum;
  plot.y.workingMinimum = settings.y.minimum;
  plot.y.workingMaximum = settings.y.maximum;
  // A page size or length below 0 is as unusable as 0 (a description file cannot give one,
  // but a data file can hold any length).
  if (!usable(settings.x) || !usable(settings.y) || !(page.pageWidth > 0) ||
      !(page.pageHeight > 0) || !std::isfinite(page.pageWidth) || !std::isfinite(page.pageHeight)) {
    fail(plot, kPlotBadAxes);
    return;
  }
  for (const AxisSettings* a : {&settings.x, &settings.y})
    if (a->scale == kLogarithmic && (a->minimum <= 0 || a->maximum <= 0)) {
      fail(plot, kPlotLogRange);
      return;
    }
  plot.device = device;
  plot.x.logarithmic = settings.x.scale == kLogarithmic;
  plot.y.logarithmic = settings.y.scale == kLogarithmic;
  for (PlotAxis* a : {&plot.x, &plot.y})
    if (a->logarithmic) {
      a->workingMinimum = safeLog10(a->workingMinimum);
      a->workingMaximum = safeLog10(a->workingMaximum);
    }
  plot.posX = plot.lineStartX = plot.x.workingMinimum;
  plot.posY = plot.lineStartY = plot.y.workingMinimum;
  plot.textStyle.linesPerInch = 6;
  fitToPage(settings.x.length, plot.x.margin, page.pageWidth);
  fitToPage(settings.y.length, plot.y.margin, page.pageHeight);

  const bool ready =
      device == kScreenDevice ? prepareScreen(plot, page) : preparePrinter(plot, settings, page);
  if (!ready) return;

  plot.aspect = Real(plot.yDpi) / Real(plot.xDpi);
  plot.patternPosition = 1.0;
  layOutAxis(plot.x, settings.x.length, plot.xDpi, plot.left, plot.right);
  layOutAxis(plot.y, settings.y.length, plot.yDpi, plot.bottom, plot.top);
  plot.initialised = true;
}

void endPlot(PlotState& plot) {
  if (plot.device == kScreenDevice) {
    gr::closeGraph();
  } else {
    releaseRaster(plot.raster);
    if (plot.printerOpened) platform::closePrinter();
    plot.printerOpened = false;
  }
  plot.initialised = false;
}

void setLineStyle(PlotState& plot, std::uint16_t pattern, std::uint8_t thickness, Real unit,
                  bool clip) {
  plot.lineStyle = {pattern, thickness, unit, clip};
}

void moveTo(PlotState& plot, Real x, Real y) {
  plot.posX = x;
  plot.posY = y;
}

void moveToValue(PlotState& plot, Real x, Real y) {
  moveTo(plot, plot.x.logarithmic ? safeLog10(x) : x, plot.y.logarithmic ? safeLog10(y) : y);
}

void lineTo(PlotState& plot, Real x, Real y) { drawLine(plot, plot.posX, plot.posY, x, y); }

int pixelX(const PlotState& plot, Real x) { return toPixel(x, plot.x, plot.left); }
int pixelY(const PlotState& plot, Real y) { return toPixel(y, plot.y, plot.bottom); }

void drawLine(PlotState& plot, Real x1, Real y1, Real x2, Real y2) {
  plot.posX = x2;
  plot.posY = y2;
  const int xa = pixelX(plot, x1), ya = pixelY(plot, y1);
  const int xb = pixelX(plot, x2), yb = pixelY(plot, y2);
  int l = plot.left, r = plot.right, b = plot.bottom, t = plot.top;
  if (!plot.lineStyle.clip) {
    const int th = plot.lineStyle.thickness;
    l = th;
    r = plot.width - th;
    b = th;
    t = plot.height - th;
  }
  const bool inside = std::min(xa, xb) >= l && std::max(xa, xb) <= r && std::min(ya, yb) >= b &&
                      std::max(ya, yb) <= t;
  if (plot.device != kScreenDevice) {
    pixelLine(plot, xa, ya, xb, yb, !inside, nullptr);
    return;
  }
  // On the screen the line is kept as lines too, for the graph's vector files.
  static thread_local std::vector<PatternRun> runs;  // kept from line to line: no allocation
  runs.clear();
  pixelLine(plot, xa, ya, xb, yb, !inside, &runs);
  const SteppedLine line{xa,
                         ya,
                         xb,
                         yb,
                         clampedPixel(x1, plot.x) + plot.left,
                         clampedPixel(y1, plot.y) + plot.bottom,
                         clampedPixel(x2, plot.x) + plot.left,
                         clampedPixel(y2, plot.y) + plot.bottom};
  keepLine(plot, line, runs);
}

void setDot(PlotState& plot, int px, int py) {
  if (plot.device == kScreenDevice) {
    gr::putPixel(px, plot.height - py, gr::getColour());
  } else {
    setRasterDot(plot.raster, px, py);
  }
}

void plotDot(PlotState& plot, int px, int py) {
  const bool inside =
      plot.lineStyle.clip
          ? px >= plot.left && px <= plot.right && py >= plot.bottom && py <= plot.top
          : px >= 0 && px <= plot.width && py >= 0 && py <= plot.height;
  if (inside) setDot(plot, px, py);
}

}  // namespace vexa::plot
