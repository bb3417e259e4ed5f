// --solve: the search with its progress line, the report or JSON, the saved problem.
#include "batch/batch_solve.h"

#include <cerrno>
#include <optional>

#include "batch/batch_fit.h"
#include "batch/batch_graph.h"
#include "batch/batch_json.h"
#include "batch/batch_messages.h"
#include "batch/batch_progress.h"
#include "core/real_format.h"
#include "files/data_file.h"
#include "fit/polish.h"
#include "fit/polish_report.h"
#include "fit/refine.h"
#include "fit/row_threads.h"
#include "fit/search.h"
#include "fit/solution_report.h"
#include "fit/uncertainty.h"
#include "platform/host_files.h"
#include "platform/processors.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

using fit::SearchEnd;

namespace {

// The start value, the target and the range of the types 2..4, where the form of ^N takes
// them; the options for them are refused for the fits before this.
void applySearchForm(const BatchOptions& options, fit::Problem& problem, fit::FitRun& run) {
  fit::setSearchStart(problem, run, options.start.value_or(run.fitPoint[0]));
  if (options.target) problem.solveTarget = *options.target;
  if (options.rangeMin) problem.searchMin = *options.rangeMin;
  if (options.rangeMax) problem.searchMax = *options.rangeMax;
  fit::orderSearchRange(problem);
}

// The message for a search that did not end at the tolerance, and its exit code; 0 when it did.
// `after` follows the message of an evaluation error (what becomes of the result).
int endMessage(const fit::Problem& problem, const SolveResult& result, const BatchStreams& streams,
               const char* after) {
  const fit::SearchSummary search = searchSummary(result);
  switch (result.end) {
    case SearchEnd::EvaluationError:
      complain(streams, result.file,
               "evaluation error at iteration " + std::to_string(search.iteration) + ": " +
                   std::string(search.evalError.view()) + after);
      return exit_code::kEvaluationError;
    case SearchEnd::RangeGiveUp:
      complain(streams, result.file,
               "no solution in the range " +
                   core::shownNumber(problem.searchMin, problem.realFormat) + " to " +
                   core::shownNumber(problem.searchMax, problem.realFormat) +
                   ": the solver left it ten times and stopped at " +
                   core::shownNumber(result.run.fitPoint[0], problem.realFormat));
      return exit_code::kRangeGiveUp;
    case SearchEnd::Finished:
    case SearchEnd::Aborted: break;
  }
  if (!result.limitReached) return exit_code::kOk;
  complain(streams, result.file,
           "** MAXIT EXCEEDED **: " + std::to_string(problem.maxIter) +
               " iterations without the spread falling to the tolerance " +
               core::shownNumber(problem.tol, problem.realFormat));
  return exit_code::kIterationLimit;
}

// --refine: the polish from the start values, the search only when that falls short of a
// minimum (with the progress line), and the uncertainties where the fit ends.
void refine(fit::Problem& problem, const fit::SearchHooks& search, fit::CovarianceScale scale,
            SolveResult& result) {
  result.refined = true;
  fit::RefineHooks hooks;
  hooks.search = search;
  fit::RefineResult& refined = result.refinedFit.result;
  refined = fit::refineFit(problem, result.program, result.run, hooks);
  result.end = refined.searchEnd;
  result.refinedFit.uncertainties =
      fit::polishedUncertainties(problem, result.program, result.run, refined.polish, scale);
}

// The message for a polish that stopped short of a minimum, and the exit code of a refined run.
int polishMessage(const SolveResult& result, const BatchStreams& streams) {
  const fit::PolishResult& polish = result.refinedFit.result.polish;
  if (fit::polishConverged(polish.end)) return exit_code::kOk;
  std::string why = fit::polishEndText(polish.end);
  if (polish.end == fit::PolishEnd::StartFailed) why += ": " + std::string(polish.evalError.view());
  complain(streams, result.file, "the polish stopped short of a minimum: " + why);
  return exit_code::kPolishShort;
}

}  // namespace

fit::SearchSummary searchSummary(const SolveResult& result) {
  if (result.refined) return result.refinedFit.result.search;
  return {result.run.iteration, result.run.objectiveCount, result.run.evalError};
}

const char* endName(const SolveResult& result) {
  if (result.refined && !result.refinedFit.result.searched) return "not run";
  switch (result.end) {
    case SearchEnd::EvaluationError: return "evaluation error";
    case SearchEnd::RangeGiveUp: return "range end";
    case SearchEnd::Aborted:
    case SearchEnd::Finished: break;
  }
  return result.limitReached ? "iteration limit" : "converged";
}

int solveProblem(const BatchOptions& options, const BatchStreams& streams, Records records,
                 const fit::Program& program) {
  fit::Problem& problem = records.problem;
  SolveResult result;
  result.file = options.action == BatchAction::Fit ? fitDataName(options) : options.file;
  result.program = program;
  if (!fit::prepareSearch(problem, result.run)) {
    complain(streams, options.file,
             "no constants marked for fitting: mark them with '*' after their values");
    return exit_code::kNoMarkedConstants;
  }
  if (!fit::hasDataToFit(problem)) {
    complain(streams, options.file,
             "no data to fit: the fitting block holds no data pairs (nothing was changed)");
    return exit_code::kNoData;
  }
  if (!fit::isFunctionFit(problem.fitType)) applySearchForm(options, problem, result.run);
  // A fit of many rows shares its passes over them among --jobs threads; its result is the
  // same bits on any number of them.
  std::optional<fit::RowThreads> threads;
  if (fit::isFunctionFit(problem.fitType) &&
      fit::fittingRows(problem).count() > fit::kChunkedRows) {
    const int jobs = options.jobs ? *options.jobs : platform::usableProcessors();
    if (jobs > 1) {
      threads.emplace(jobs);
      result.run.rowThreads = &*threads;
    }
  }

  ProgressLine progress(problem, streams);
  fit::SearchHooks hooks;
  hooks.progress = [&progress](const fit::FitRun& run) { progress.update(run); };
  if (options.refine)
    refine(problem, hooks,
           options.absoluteSigma ? fit::CovarianceScale::Absolute
                                 : fit::CovarianceScale::ReducedChiSquare,
           result);
  else
    result.end = fit::runSearch(problem, result.program, result.run, hooks);
  progress.finish();
  result.limitReached =
      fit::iterationLimitReached(problem, searchSummary(result).iteration, result.end);
  fit::keepSearchResult(problem, result.run);

  // Saved unless the constants hold a point where f fails.
  const bool saving = !options.savePath.empty();
  const bool savable = result.refined
                           ? result.refinedFit.result.polish.end != fit::PolishEnd::StartFailed
                           : result.end != SearchEnd::EvaluationError;
  int code = endMessage(problem, result, streams,
                        result.refined ? "; the polish goes on from the best point before it"
                        : saving       ? " (nothing saved)"
                                       : "");
  // A refined run ends as its polish ends.
  if (result.refined) code = polishMessage(result, streams);
  std::string text;
  if (options.json)
    text = solveResultJson(jsonName(options), problem, result, code);
  else if (result.refined)
    text = fit::solutionReportCopy(problem, result.program, [&](fit::ReportSink& sink) {
      fit::writePolishReport(problem, result.run, result.refinedFit, sink);
    });
  else
    text = fit::solutionReportCopy(problem, result.program);
  if (!writeOutput(streams, text)) return exit_code::kOutputFailed;
  if (saving && savable) {
    errno = 0;
    if (!platform::replaceFile(options.savePath, files::dataFileText(problem, records.graph))) {
      complainNotWritten(streams, options.savePath, false);
      return exit_code::kOutputFailed;
    }
  }
  // The graph of the result, with the constants the fit left.
  if (!options.picturePath.empty() || !options.printPath.empty()) {
    if (const int drawn = drawProblemGraph(options, streams, result.program)) return drawn;
  }
  return code;
}

}  // namespace vexa::batch
