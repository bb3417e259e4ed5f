// The drawing of one graph: the filled-in settings, the curve and the graph in a plot.
#include "plot/graph_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "fit/block_evaluator.h"
#include "fit/fit_run.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "plot/axes.h"
#include "plot/key_poll.h"
#include "plot/printer_graphics.h"
#include "plot/stroke_font.h"
#include "plot/stroke_text.h"

namespace vexa::plot {

namespace {

namespace gr = platform::graphics;

std::string cut(std::string text) {
  if (text.size() > kMaxHeadingLength) text.resize(kMaxHeadingLength);
  return text;
}

// The automatic range of one axis from the values member of the data pairs.
void automaticRange(AxisSettings& axis, const fit::Problem& p, Real fit::DataPair::*value) {
  if (axis.minimum < axis.maximum) return;
  const int count = std::min(p.dataCount, static_cast<int>(p.data.size()) - 1);
  if (count < 2) {
    axis.maximum = axis.minimum + 1;
    return;
  }
  Real low = std::numeric_limits<Real>::infinity();
  Real high = -low;
  for (int i = 1; i <= count; ++i) {
    const Real v = p.data[static_cast<std::size_t>(i)].*value;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // A span of zero would make niceScale divide by it: the value is then put in the middle of a
  // range a fifth of its size.
  const Real d = high > low ? (high - low) / 100 : (low == 0 ? 1 : std::fabs(low) / 10);
  low -= d;
  high += d;
  niceScale(low, high, axis.majorDivisions, axis.decimals);
  axis.minimum = low;
  axis.maximum = high;
}

// Reads a waiting key into key; true when it was Esc.
bool escapePressed(platform::Key& key) {
  const std::optional<platform::Key> k = pollKey();
  if (!k) return false;
  key = *k;
  return key == platform::key::Esc;
}

// The titles at 8 characters per inch round the plot area; false after Esc.
bool drawTitles(PlotState& plot, const GraphSettings& s, platform::Key& key) {
  setLineStyle(plot, kSolidPattern, 1, 1.0, false);
  plot.textStyle.charsPerInch = 8;
  drawTitle(plot, s.xHeading, kAxisTitleOffset, kXAxisTitle);
  if (escapePressed(key)) return false;
  drawTitle(plot, s.yHeading, kAxisTitleOffset, kYAxisTitle);
  if (escapePressed(key)) return false;
  drawTitle(plot, s.heading, kHeadingOffset, kHeading);
  return !escapePressed(key);
}

// An octagon at each data pair of the fitting rows, for the two function fits; false after Esc.
bool drawDataSymbols(PlotState& plot, const fit::Problem& p, platform::Key& key) {
  if (!fit::isFunctionFit(p.fitType) || p.dataCount <= 0) return true;
  const fit::RowRange rows = fit::fittingRows(p);
  for (int i = rows.first; i <= rows.last; ++i) {
    const fit::DataPair& pair = p.data[static_cast<std::size_t>(i)];
    plotSymbols(plot, kOctagonSymbol, 1, &pair.x, &pair.y);
    if (escapePressed(key)) return false;
  }
  return true;
}

// The curve of f from the x axis' minimum to its maximum in kCurveSteps even steps of working
// x; false after Esc.
bool drawCurve(PlotState& plot, const GraphSettings& s, const fit::Problem& p,
               const fit::Program& program, platform::Key& key) {
  constexpr std::size_t kPoints = kCurveSteps + 1;
  // Working x of every point (the first is the axis value itself) and f's argument there.
  std::array<Real, kPoints> xs{}, args{}, ys{};
  std::array<bool, kPoints> failed{};
  xs[0] = args[0] = s.x.minimum;
  const Real step = (plot.x.workingMaximum - plot.x.workingMinimum) / kCurveSteps;
  const Real range = std::fabs(s.x.maximum - s.x.minimum);
  Real x = plot.x.workingMinimum;
  for (std::size_t i = 1; i < kPoints; ++i) {
    x += step;
    if (std::fabs(x) / range < kZeroSnap) x = 0;  // rounding noise of the sum
    xs[i] = x;
    args[i] = plot.x.logarithmic ? std::pow(10.0, x) : x;
  }
  evaluateCurve(p, program, args, ys, failed);

  bool penDown = !failed[0] && s.y.minimum <= ys[0] && ys[0] <= s.y.maximum;
  if (penDown) moveToValue(plot, xs[0], ys[0]);
  // Points beyond the band, such as those next to a pole, are left out, and no line joins the
  // points on either side of them.
  const Real low = 2 * plot.y.workingMinimum - plot.y.workingMaximum;
  const Real high = 2 * plot.y.workingMaximum - plot.y.workingMinimum;
  for (std::size_t i = 1; i < kPoints; ++i) {
    Real y = ys[i];
    // A value at or below 0 has no place on a logarithmic axis: it always breaks the curve.
    bool inBand = !plot.y.logarithmic || y > 0;
    if (plot.y.logarithmic && inBand) y = safeLog10(y);
    inBand = inBand && low < y && y < high;
    if (inBand) {
      if (!penDown)
        moveTo(plot, xs[i], y);
      else if (!failed[i])
        lineTo(plot, xs[i], y);
      penDown = !failed[i];
    } else {
      penDown = false;
    }
    if (escapePressed(key)) return false;
  }
  return true;
}

}  // namespace

void setDefaultHeadings(GraphSettings& settings, const fit::Problem& p) {
  if (!settings.heading.empty() || !settings.xHeading.empty() || !settings.yHeading.empty()) return;
  const std::string& name = p.constants[fit::independentSlot].name;
  settings.heading = cut(std::string(fit::fitTypeText(p.fitType)).substr(3));
  settings.xHeading = cut(name);
  settings.yHeading = cut("Data,  f(" + name + ")");
}

void setAutomaticRanges(GraphSettings& settings, const fit::Problem& p) {
  automaticRange(settings.x, p, &fit::DataPair::x);
  automaticRange(settings.y, p, &fit::DataPair::y);
}

void chooseScreenColours(GraphSettings& settings, int maxColour) {
  const auto highest = static_cast<std::uint8_t>(std::clamp(maxColour, 0, 255));
  if (maxColour <= 1) {
    settings.colour = highest;
    return;
  }
  if (settings.colour == 0 || settings.colour > maxColour || settings.background > maxColour ||
      settings.colour == settings.background) {
    settings.colour = highest;
    settings.background = 0;
  }
}

bool recolourKey(GraphSettings& settings, platform::Key key, int maxColour) {
  const auto highest = static_cast<std::uint8_t>(std::clamp(maxColour, 0, 255));
  const auto down = [highest](std::uint8_t& v) { v = v == 0 ? highest : v - 1; };
  const auto up = [highest](std::uint8_t& v) { v = v >= highest ? 0 : v + 1; };
  switch (key.ch) {
    case 'c': down(settings.colour); return true;
    case 'C': up(settings.colour); return true;
    case 'b': down(settings.background); return true;
    case 'B': up(settings.background); return true;
    default: return false;
  }
}

void evaluateCurve(const fit::Problem& p, const fit::Program& program, std::span<const Real> args,
                   std::span<Real> ys, std::span<bool> failed) {
  const int n = static_cast<int>(std::min({args.size(), ys.size(), failed.size()}));
  fit::EvalError error;
  // Each run stops at a failing point; the next goes on from the point after it.
  for (int start = 0; start < n;) {
    const auto at = static_cast<std::size_t>(start);
    const int done = fit::evaluateRows(p, program, &args[at], &ys[at], n - start, error);
    std::fill_n(&failed[at], done, false);
    start += done;
    if (start < n) failed[static_cast<std::size_t>(start++)] = true;
  }
}

bool drawGraphContents(PlotState& plot, GraphSettings& settings, const fit::Problem& p,
                       const fit::Program& program, platform::Key& key) {
  setTextStyle(plot, 10, 1, 0, 0, 6, 0, 0);
  setLineStyle(plot, kSolidPattern, 1, 1.0, false);
  drawXAxis(plot, settings.x);
  if (escapePressed(key)) return false;
  drawYAxis(plot, settings.y);
  if (escapePressed(key)) return false;
  if (!drawTitles(plot, settings, key)) return false;
  setLineStyle(plot, kSolidPattern, 1, 1.0, true);
  // The size comes from the Graph Setup screen (1..9); anything else is taken as the nearer one.
  plot.textStyle.charsPerInch = 50.0 / std::clamp<int>(settings.symbolSize, 1, 9);
  if (!drawDataSymbols(plot, p, key)) return false;
  return drawCurve(plot, settings, p, program, key);
}

void prepareGraph(GraphSettings& settings, const fit::Problem& p) {
  setDefaultHeadings(settings, p);
  setAutomaticRanges(settings, p);
}

bool beginAndDrawGraph(PlotDevice device, const fit::Program& program, platform::Key& key) {
  GraphSettings& s = graphSettings;
  PlotState& plot = plotState;
  const PrinterDescription& page = printerDescription;
  plot.x.margin = std::max((page.pageWidth - s.x.length) / 2, kMinimumMargin);
  plot.y.margin = std::max((page.pageHeight - s.y.length) / 2, kMinimumMargin);
  beginPlot(plot, s, page, device);
  if (plot.plotErrorCode != 0) return false;
  if (device == kScreenDevice) {
    const int maxColour = gr::getMaxColour();
    chooseScreenColours(s, maxColour);
    if (maxColour > 1) {
      gr::setBkColour(s.background);
      gr::setColour(s.colour);
    }
    gr::dottedRectangle(0, 0, plot.width, plot.height);
  }
  return drawGraphContents(plot, s, fit::problem, program, key);
}

bool drawGraphPicture(const fit::Program& program, platform::Framebuffer& picture,
                      std::string& error) {
  PlotState& plot = plotState;
  const PlotGuard guard(plot);
  platform::Key key;
  const bool drawn = beginAndDrawGraph(kScreenDevice, program, key);
  error = plot.plotErrorCode != 0 ? plot.plotErrorText : std::string();
  if (drawn) picture = gr::framebuffer();
  return drawn;
}

bool drawGraphPrint(const fit::Program& program, std::string& bytes, std::string& error) {
  PlotState& plot = plotState;
  bytes.clear();
  platform::capturePrinterOutput(&bytes);
  bool sent = false;
  {
    const PlotGuard guard(plot);
    platform::Key key;
    if (beginAndDrawGraph(kPrinterDevice, program, key))
      sent = printRaster(plot.raster, printerDescription, kPrintMargin) == PrintResult::Done;
    error = plot.plotErrorCode != 0 ? plot.plotErrorText : std::string();
  }
  platform::capturePrinterOutput(nullptr);
  return sent;
}

}  // namespace vexa::plot
