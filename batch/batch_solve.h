// --solve: the search of ^N on the problem read from a data file, with the settings of the
// command line, and what it gives (the report of ^L, or JSON).
#pragma once

#include <string>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/records.h"
#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/polish_report.h"
#include "fit/problem.h"
#include "fit/refine.h"

namespace vexa::batch {

// What one search from the command line ended with.
struct SolveResult {
  std::string file;  // the data file, as named on the command line
  fit::SearchEnd end = fit::SearchEnd::Finished;
  bool limitReached = false;  // finished at maxIter rather than at the tolerance
  fit::FitRun run;
  fit::Program program;        // the function as the search evaluated it
  bool refined = false;        // --refine: the polish ran, and the search only if it fell short
  fit::RefinedFit refinedFit;  // what it gave
};

// What the search left: result.run's, or for a refined fit the search's own (its counts 0 when
// it did not run).
fit::SearchSummary searchSummary(const SolveResult& result);

// How a search ended, in the words of the JSON output and the messages: "converged",
// "iteration limit", "evaluation error", "range end", or "not run" for a refined fit whose
// polish from the start values reached a minimum.
const char* endName(const SolveResult& result);

// Runs --solve on the problem of records, which the data file has just been read into, with its
// function compiled into program. Returns the exit code, having written the outputs and the
// messages.
int solveProblem(const BatchOptions& options, const BatchStreams& streams, Records records,
                 const fit::Program& program);

}  // namespace vexa::batch
