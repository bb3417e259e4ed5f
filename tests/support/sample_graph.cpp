// The sample graph of the picture tests and the drawing benchmarks.
#include "tests/support/sample_graph.h"

#include <algorithm>
#include <cmath>

#include "plot/axes.h"
#include "plot/stroke_font.h"
#include "plot/stroke_text.h"

namespace vexa::testing {

using namespace plot;

namespace {

// For x from 0 to 10 this stays between 0.1 and 0.9, and the symbols add at most 0.03, so
// everything drawn fits the y axis of 0 to 1.
Real wave(Real x) { return 0.5 + 0.4 * std::exp(-0.15 * x) * std::cos(1.3 * x); }

}  // namespace

GraphSettings sampleGraphSettings(const PrinterDescription& page) {
  GraphSettings s;
  setGraphDefaults(s, page);
  s.heading = "Damped wave, fit of 40 points";
  s.xHeading = "time t";
  s.yHeading = "Data,  f(t)";
  s.x.minimum = 0;
  s.x.maximum = 10;
  s.x.majorDivisions = 5;
  s.x.minorDivisions = 4;
  s.x.decimals = 1;
  s.x.grid = kMinorGrid;
  s.y.minimum = 0;
  s.y.maximum = 1;
  s.y.majorDivisions = 4;
  s.y.minorDivisions = 2;
  s.y.grid = kMajorGrid;
  return s;
}

bool beginSamplePlot(PlotState& plot, GraphSettings& settings, const PrinterDescription& page,
                     PlotDevice device) {
  // Centres the axis on the page with a floor of 0.3: a page 8 wide gives 0.5 for an axis of 7,
  // but 0.3 rather than 0.1 for one of 7.8.
  plot.x.margin = std::max((page.pageWidth - settings.x.length) / 2, 0.3);
  plot.y.margin = std::max((page.pageHeight - settings.y.length) / 2, 0.3);
  beginPlot(plot, settings, page, device);
  return plot.plotErrorCode == 0;
}

void drawSampleGraph(PlotState& plot, GraphSettings& settings, int symbols) {
  setTextStyle(plot, 10, 1, 0, 0, 6, 0, 0);
  setLineStyle(plot, kSolidPattern, 1, 1.0, false);
  drawXAxis(plot, settings.x);
  drawYAxis(plot, settings.y);
  setTextStyle(plot, 8, 1, 0, 0, 6, 0, 0);
  drawTitle(plot, settings.xHeading, 0.4, kXAxisTitle);
  drawTitle(plot, settings.yHeading, 0.4, kYAxisTitle);
  drawTitle(plot, settings.heading, 0.3, kHeading);

  setLineStyle(plot, kSolidPattern, 1, 1.0, true);
  setTextStyle(plot, 50.0 / settings.symbolSize, 1, 0, 0, 6, 0, 0);
  Real xs[100], ys[100];
  // The arrays hold one round: 250 symbols go out as 100, 100 and 50. With 0 symbols the loop is
  // skipped, and so is the division by symbols.
  for (int done = 0; done < symbols;) {
    const int n = std::min(100, symbols - done);
    for (int i = 0; i < n; ++i) {
      // Each symbol sits in the middle of its share of the axis: 40 symbols run from 0.125 to
      // 9.875.
      const Real x = 10.0 * (done + i + 0.5) / symbols;
      xs[i] = x;
      ys[i] = wave(x) + 0.03 * std::sin(7.0 * (done + i));
    }
    plotSymbols(plot, kOctagonSymbol, n, xs, ys);
    done += n;
  }
  // The start is fixed at x 0, so the curve relies on an x.minimum of 0, as sampleGraphSettings
  // sets it.
  moveToValue(plot, 0, wave(0));
  for (int i = 1; i <= 100; ++i) {
    const Real x = settings.x.minimum + (settings.x.maximum - settings.x.minimum) * i / 100;
    lineTo(plot, x, wave(x));
  }
}

}  // namespace vexa::testing
