// --graph: the graph of ^G drawn without the screen, written as a PNG file and/or as the
// printer stream of a printed graph.
#pragma once

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "fit/expression_code.h"

namespace vexa::batch {

// False when this build cannot write PNG files; --graph with a PNG file then says so.
bool pngAvailable();

// Draws the graph of the program's problem, whose function has just compiled into program, as the
// graph menu draws it: default headings and automatic ranges, the display of options.display (else
// VEXA_DISPLAY's, else VGA), the picture written to options.pngPath and the printer stream to
// options.printPath (each when given, each through a new file renamed over the old). Returns
// the exit code, having written the messages.
int drawProblemGraph(const BatchOptions& options, const BatchStreams& streams,
                     const fit::Program& program);

}  // namespace vexa::batch
