// --solve: the search with its progress line, the report or JSON, the saved problem.
#include "app/batch_solve.h"

#include <cerrno>

#include "app/batch_json.h"
#include "app/batch_messages.h"
#include "app/batch_progress.h"
#include "fit/search.h"
#include "graph/graph_settings.h"
#include "platform/host_files.h"
#include "screen/real_format.h"
#include "work/data_file.h"
#include "work/solution_list.h"

namespace vexa::app {

using fit::problem;
using fit::SearchEnd;

namespace {

std::string shown(Real value) { return ui::formatReal(value, 0, problem.realFormat, true); }

// The start value, the target and the range of the types 2..4, where the form of ^N takes
// them; the options for them are refused for the fits before this.
void applySearchForm(const BatchOptions& options, fit::FitRun& run) {
  // Without a start option the value that prepareSearch left in fitPoint[0] is used again.
  fit::setSearchStart(problem, run, options.start.value_or(run.fitPoint[0]));
  if (options.target) problem.solveTarget = *options.target;
  if (options.rangeMin) problem.searchMin = *options.rangeMin;
  if (options.rangeMax) problem.searchMax = *options.rangeMax;
  // Has to follow both assignments: a single option may cross the problem's other end, such as a
  // new minimum of 5 against a stored maximum of 2.
  fit::orderSearchRange(problem);
}

// The message for a search that did not end at the tolerance, and its exit code; 0 when it did.
int endMessage(const SolveResult& result, const BatchStreams& streams, bool saving) {
  // An evaluation error or a range give-up is reported ahead of the iteration limit, so one search
  // gives at most one message and one code.
  const fit::FitRun& run = result.run;
  switch (result.end) {
    case SearchEnd::EvaluationError:
      complain(streams, result.file,
               "evaluation error at iteration " + std::to_string(run.iteration) + ": " +
                   std::string(run.evalError.view()) + (saving ? " (nothing saved)" : ""));
      return exit_code::EVALUATION_ERROR;
    case SearchEnd::RangeGiveUp:
      complain(streams, result.file,
               "no solution in the range " + shown(problem.searchMin) + " to " +
                   shown(problem.searchMax) + ": the solver left it ten times and stopped at " +
                   shown(run.fitPoint[0]));
      return exit_code::RANGE_GIVE_UP;
    case SearchEnd::Finished:
    // An aborted search is treated like a finished one: the limit check below decides.
    case SearchEnd::Aborted: break;
  }
  if (!result.limitReached) return exit_code::OK;
  complain(streams, result.file,
           "** MAXIT EXCEEDED **: " + std::to_string(problem.maxIter) +
               " iterations without the spread falling to the tolerance " + shown(problem.tol));
  return exit_code::ITERATION_LIMIT;
}

}  // namespace

// Tests the cases in the same order as endMessage, so the end named in the JSON agrees with the
// exit code.
const char* endName(const SolveResult& result) {
  switch (result.end) {
    case SearchEnd::EvaluationError: return "evaluation error";
    case SearchEnd::RangeGiveUp: return "range end";
    case SearchEnd::Aborted:
    case SearchEnd::Finished: break;
  }
  return result.limitReached ? "iteration limit" : "converged";
}

int solveProblem(const BatchOptions& options, const BatchStreams& streams) {
  SolveResult result;
  result.file = options.file;
  // Fills the postfix code and the run that the later steps work on, so nothing else may come
  // before it.
  if (!fit::prepareSearch(problem, fit::functionCode, result.postfix, result.run)) {
    complain(streams, options.file,
             "no constants marked for fitting: mark them with '*' after their values");
    return exit_code::NO_MARKED_CONSTANTS;
  }
  if (!fit::isFunctionFit(problem.fitType)) applySearchForm(options, result.run);

  ProgressLine progress(problem, streams);
  fit::SearchHooks hooks;
  // The hook holds progress by reference, so progress has to outlive runSearch.
  hooks.progress = [&progress](const fit::FitRun& run) { progress.update(run); };
  result.end = fit::runSearch(problem, result.postfix, result.run, hooks);
  // The progress line is erased before endMessage can write to the same error stream.
  progress.finish();
  result.limitReached = fit::iterationLimitReached(problem, result.run, result.end);
  // Must come before the report, the JSON and the saved file, because they are all built from
  // problem.
  fit::keepSearchResult(problem, result.run);

  const bool saving = !options.savePath.empty();
  // The message goes out now, but the code is kept until the end: a search that hit the iteration
  // limit or gave up its range still prints its result and is still saved.
  const int code = endMessage(result, streams, saving);
  const std::string text = options.json ? solveResultJson(problem, result)
                                        : work::solutionReportCopy(problem, result.postfix);
  // A failed output replaces the search's own code and skips the save.
  if (!writeOutput(streams, text)) return exit_code::OUTPUT_FAILED;
  // Keeps the promise of "(nothing saved)" in endMessage: after an evaluation error the file at
  // savePath is not replaced.
  if (saving && result.end != SearchEnd::EvaluationError) {
    errno = 0;
    if (!platform::replaceFile(options.savePath,
                               work::dataFileText(problem, graph::graphSettings))) {
      complain(streams, options.savePath, std::string("cannot be written: ") + errorText());
      return exit_code::OUTPUT_FAILED;
    }
  }
  return code;
}

}  // namespace vexa::app
