// One graph of a problem: the headings and axis ranges filled in for it, the colours a display
// gives it, the curve of the function and the drawing of the whole graph into a plot, on the
// display's framebuffer or into the printer raster. No screen: the graph menu shows and prints
// what is drawn here, and a run without the screen writes it to files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fit/expression_code.h"
#include "fit/problem.h"
#include "platform/framebuffer.h"
#include "platform/keys.h"
#include "plot/graph_settings.h"
#include "plot/plot_engine.h"

namespace vexa::plot {

constexpr int kCurveSteps = 100;      // the curve has kCurveSteps + 1 points
constexpr Real kZeroSnap = 1e-8;      // an x this close to 0 (times the x range) is 0
constexpr Real kMinimumMargin = 0.3;  // inches round the axes at least
constexpr int kPrintMargin = 5;       // spaces before every printed graphics line
constexpr Real kAxisTitleOffset = 0.4;
constexpr Real kHeadingOffset = 0.3;

// When all three headings are empty: the type of fit's name without its number (and with its
// trailing blanks) above the plot, the independent variable's name under it and
// "Data,  f(name)" beside it.
void setDefaultHeadings(GraphSettings& settings, const fit::Problem& p);

// Each axis whose minimum is not below its maximum takes its range from all data pairs of p:
// their smallest and largest value widened by 1 % of the span on each side and rounded out by
// niceScale, which also sets the divisions and decimals. With fewer than two pairs the range
// becomes minimum .. minimum + 1; when every pair has the same value v, v +- |v| / 10 (+-1 for
// 0) goes through niceScale.
void setAutomaticRanges(GraphSettings& settings, const fit::Problem& p);

// What the graph menu does first: the default headings and the automatic ranges.
void prepareGraph(GraphSettings& settings, const fit::Problem& p);

// The screen colours as a display with colours 0..maxColour can show them: with more than two
// colours, a drawing colour of 0, a colour or background it lacks, or the same colour for both
// become its highest colour on background 0; with two, the drawing colour is the highest.
void chooseScreenColours(GraphSettings& settings, int maxColour);

// The keys that recolour a graph on the display: c and C step the drawing colour down and up,
// b and B the background, each round 0..maxColour. False (nothing changed) for any other key.
bool recolourKey(GraphSettings& settings, platform::Key key, int maxColour);

// f at each argument with the constant values p holds: ys[i], and failed[i] when the
// evaluation gave an error (ys[i] is then 0). The curve's only call of the evaluator.
void evaluateCurve(const fit::Problem& p, const fit::Program& program, std::span<const Real> args,
                   std::span<Real> ys, std::span<bool> failed);

// Draws the graph into a plot that beginPlot opened: axes, titles, a symbol at each data pair
// of the fitting rows (function fits only) and the curve of f over the x axis, which breaks at
// evaluation errors, outside the band of three times the y range and at y <= 0 on a
// logarithmic y axis. Between the steps a waiting key is read into key; false when it was Esc
// (the drawing is abandoned and the caller ends the plot).
bool drawGraphContents(PlotState& plot, GraphSettings& settings, const fit::Problem& p,
                       const fit::Program& program, platform::Key& key);

// Ends the plot when a graph is left by any way, an exception included.
struct PlotGuard {
  PlotState& plot;
  explicit PlotGuard(PlotState& p) : plot(p) {}
  PlotGuard(const PlotGuard&) = delete;
  PlotGuard& operator=(const PlotGuard&) = delete;
  ~PlotGuard() {
    if (plot.initialised) endPlot(plot);
  }
};

// One graph of the program's records (plotState, graphSettings, printerDescription and
// fit::problem): begins the plot on device with the margins centring the axes on the page and
// draws the graph, on the display in the graph's screen colours inside a dotted frame. False
// when beginPlot failed (plotState says why; nothing is open) or the drawing was abandoned;
// the caller ends the plot (PlotGuard).
bool beginAndDrawGraph(PlotDevice device, const fit::Program& program, platform::Key& key);

// The graph on the display, without showing it or waiting for a key: picture gets the
// display's framebuffer. False when the plot could not begin (error says why) or the drawing
// was abandoned (a waiting Esc).
bool drawGraphPicture(const fit::Program& program, platform::Framebuffer& picture,
                      std::string& error);

// The graph as it is printed, the printer stream kept in bytes instead of going to the
// printer. False when the plot could not begin (error says why) or printing stopped.
bool drawGraphPrint(const fit::Program& program, std::string& bytes, std::string& error);

}  // namespace vexa::plot
