// The graph screen: the graph menu that ^G opens (four commands above the Graph Setup screen)
// and one graph of the data and the function shown on the display or printed.
#pragma once

#include "fit/expression_code.h"
#include "platform/keys.h"
#include "plot/plot_engine.h"

namespace vexa::graph {

// One graph of the program's records on device, with the margins centring the axes on the page.
// A failing beginPlot shows " Error = " and its message on row 5 and waits for a key (key
// becomes Key{}, no key). On the display the graph stays until a key other than c, C, b and
// B; on the printer the raster is sent with the print margin. key is the last key read. The
// plot is ended on every way out.
void drawGraph(plot::PlotDevice device, const fit::Program& program, platform::Key& key);

// The graph menu of the program's records: default headings and automatic ranges first, then
// the menu and the Graph Setup screen until ^Q (also the ^Q that closes a graph on the display).
// program is the compiled function. Leaves the screen to the caller to redraw.
void graphScreen(const fit::Program& program);

}  // namespace vexa::graph
