// The vector device: a plot on the screen kept as lines as well as pixels, in the graphics
// kernel's framebuffer().page (platform/vector_page.h), so that a graph can be written as a
// vector file. Each line of the plot engine becomes the runs of its dash pattern, cut where its
// pixels are cut, as straight strokes between the exact (unrounded) points of the line.
#pragma once

#include <span>

#include "core/real.h"
#include "plot/plot_engine.h"
#include "plot/printer_description.h"

namespace vexa::plot {

// The steps of a line, counted from 0 along its longer pixel direction, from first to last, at
// which its pattern draws.
struct PatternRun {
  int first = 0, last = 0;
};

// A line as the plot engine draws it: its ends in pixels of the page (origin bottom left) as
// the pixels were stepped, and before rounding.
struct SteppedLine {
  int xa = 0, ya = 0, xb = 0, yb = 0;
  Real x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Gives the kernel the page of a plot that beginPlot has laid out on the screen.
void beginLinePage(const PlotState& plot, const PrinterDescription& page);

// Keeps the runs of line, drawn in the plot's line style, as lines of the page in the drawing
// colour.
void keepLine(const PlotState& plot, const SteppedLine& line, std::span<const PatternRun> runs);

}  // namespace vexa::plot
