// The records one problem of a run without the screen is worked on in.
#pragma once

#include "fit/problem.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

// A run of one problem works on the program's own records (fit::problem, plot::graphSettings),
// which the graph drawing reads and which hold the result afterwards, as the screen's commands
// leave them; each of many problems run at once has records of its own, on its own thread.
struct Records {
  fit::Problem& problem;
  plot::GraphSettings& graph;
};

inline Records programRecords() { return {fit::problem, plot::graphSettings}; }

}  // namespace vexa::batch
