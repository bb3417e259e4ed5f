// --graph: the graph of ^G drawn without the screen, written as a PNG, SVG or PDF file and/or
// as the printer stream of a printed graph.
#pragma once

#include <string>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "fit/expression_code.h"

namespace vexa::batch {

// Why the picture file path (its extension says PNG, SVG or PDF) cannot be written by this run
// (a build or a machine without libpng or cairo), for the message of --graph; empty when it
// can.
std::string pictureUnavailable(const std::string& path);

// Draws the graph of the program's problem, whose function has just compiled into program, as the
// graph menu draws it: default headings and automatic ranges, the display of options.display (else
// VEXA_DISPLAY's, else VGA), the picture written to options.picturePath (a PNG file of the
// framebuffer, or by its extension an SVG or PDF file of the graph's lines, on a white page or
// with options.screenBackground on the screen's) and the printer stream to options.printPath
// (each when given, each through a new file renamed over the old). Returns the exit code,
// having written the messages.
int drawProblemGraph(const BatchOptions& options, const BatchStreams& streams,
                     const fit::Program& program);

}  // namespace vexa::batch
