// A full graph drawn with the plot engine as the graph screen draws one: axes with both grids,
// labels, the three titles, data symbols and a 101-point curve. Tests and benchmarks use it to
// compare devices and to measure drawing.
#pragma once

#include "plot/graph_settings.h"
#include "plot/plot_engine.h"

namespace vexa::testing {

// Settings of the sample: x 0 .. 10 with a minor grid, y 0 .. 1, the three headings.
plot::GraphSettings sampleGraphSettings(const plot::PrinterDescription& page);

// Lays the page out with the margins the graph screen uses and begins the plot on device;
// false (with plot's error set) when beginPlot fails.
bool beginSamplePlot(plot::PlotState& plot, plot::GraphSettings& settings,
                     const plot::PrinterDescription& page, plot::PlotDevice device);

// Draws the sample into an open plot: axes, titles, `symbols` data symbols (in rounds of at
// most 100) on a damped wave and the curve of 101 points.
void drawSampleGraph(plot::PlotState& plot, plot::GraphSettings& settings, int symbols = 40);

}  // namespace vexa::testing
