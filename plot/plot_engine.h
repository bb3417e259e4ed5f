// The plot engine: lays a graph out on a page in inches from the graph settings, maps axis
// values to device pixels, and draws lines pixel by pixel with a dash pattern, a thickness and
// optional clipping, on the screen (the graphics kernel) or into the printer raster.
#pragma once

#include <cstdint>
#include <string>

#include "core/real.h"
#include "plot/graph_settings.h"
#include "plot/printer_graphics.h"

namespace vexa::plot {

enum PlotDevice : std::uint8_t { kPrinterDevice = 0, kScreenDevice = 1 };

// Errors of beginPlot besides the graphics kernel's own (negative) codes.
enum PlotError : int {
  kPlotOk = 0,
  kPlotSizingError = 1,     // "Graph sizing error"
  kPlotNoMemory = 2,        // "Not enough memory"
  kPlotBadAxes = 3,         // "Incorrectly defined graph axes"
  kPlotLogRange = 4,        // "Log scale range (<=0)"
  kPlotPrinterNotReady = 5  // "Printer not ready"
};

constexpr std::uint16_t kSolidPattern = 0xFFFF;

struct LineStyle {
  std::uint16_t pattern = kSolidPattern;  // bit n - 1 for step n of 16, least significant first
  std::uint8_t thickness = 1;             // pixels across the line, counted vertically
  Real unit = 1.0;                        // pixels per pattern bit, counted vertically
  bool clip = false;                      // keep the line inside the plot area
};

// How stroke text is drawn (see stroke_text.h); angles in radians.
struct TextStyle {
  Real charsPerInch = 10;  // the character cell is 1 / charsPerInch inch wide and high
  Real heightFactor = 1;   // vertical scale of the glyphs in the cell
  Real angle = 0;          // direction of the text line, counter-clockwise from the x axis
  Real slant = 0;          // shear of the glyphs
  Real linesPerInch = 6;   // spacing of the lines of a text
  std::uint8_t reserved = 0;
  std::uint8_t flags = 0;  // bit 0: underline
};

constexpr std::uint8_t kUnderline = 1;

// One axis of the page: its range in working coordinates (base-10 logarithms on a
// logarithmic axis) and its scale on paper and in pixels.
struct PlotAxis {
  bool logarithmic = false;
  Real workingMinimum = 0;
  Real workingMaximum = 0;
  Real margin = 0;  // inches from the left (x) or bottom (y) page edge to the plot area
  Real unitsPerInch = 0;
  Real pixelsPerUnit = 0;
};

struct PlotState {
  PlotDevice device = kScreenDevice;
  bool initialised = false;  // from a successful beginPlot to endPlot
  int plotErrorCode = 0;     // 0, or the error of the last beginPlot
  std::string plotErrorText;
  PlotAxis x, y;
  int xDpi = 0, yDpi = 0;  // dots per inch used on this device
  Real aspect = 1;         // yDpi / xDpi
  int width = 0;           // largest pixel coordinate of the page: pixels run 0..width
  int height = 0;          //   and 0..height, origin bottom left
  int left = 0, right = 0, bottom = 0, top = 0;  // the plot area in pixels
  Real posX = 0, posY = 0;                       // the pen, working coordinates
  Real lineStartX = 0, lineStartY = 0;           // where the next text line begins
  LineStyle lineStyle;
  Real patternPosition = 1.0;  // 1.0 <= p < 17.0, carried from line to line
  int maxX = 0, maxY = 0;      // screen mode's largest coordinates
  TextStyle textStyle;
  PrinterRaster raster;        // the printed graph (printer device)
  bool printerOpened = false;  // beginPlot opened the printer; endPlot closes it
};

// The one plot of the program.
extern PlotState plotState;

// The plot engine's start: the built-in page, the printer description file "printer.grf" of
// the current directory (a missing file keeps the built-in values) and the graph defaults,
// which take the page size.
void initPlotEngine();

// Validates settings, lays out the page for device and prepares the device (opens graphics on
// the screen; checks the printer and allocates the raster). Shortens an axis length in place
// when axis and margin do not fit the page. Sets plotErrorCode (0 on success) and
// plotErrorText; a failure leaves nothing open.
void beginPlot(PlotState& plot, GraphSettings& settings, const PrinterDescription& page,
               PlotDevice device);
// Screen: graphics closed. Printer: raster released, the printer closed if beginPlot opened it.
void endPlot(PlotState& plot);

void setLineStyle(PlotState& plot, std::uint16_t pattern, std::uint8_t thickness, Real unit,
                  bool clip);

void moveTo(PlotState& plot, Real x, Real y);
// Moves to axis values: the base-10 logarithm is taken on each logarithmic axis.
void moveToValue(PlotState& plot, Real x, Real y);
void lineTo(PlotState& plot, Real x, Real y);
// A line between working coordinates in the current line style; the pen ends at (x2, y2).
void drawLine(PlotState& plot, Real x1, Real y1, Real x2, Real y2);

// Pixel of a working coordinate: clamped to +-32767 before the plot area's offset is added.
int pixelX(const PlotState& plot, Real x);
int pixelY(const PlotState& plot, Real y);

// One pixel on the device (origin bottom left), no check against the page.
void setDot(PlotState& plot, int px, int py);
// setDot when the pixel lies inside the plot area (clip on) or the page (clip off).
void plotDot(PlotState& plot, int px, int py);

// 0 for v <= 0, else the base-10 logarithm of v.
Real safeLog10(Real v);

// nearest: halves away from zero, clamped to the int range.
int nearestInt(Real v);

}  // namespace vexa::plot
