// A refined fit: the Levenberg-Marquardt polish straight from the start values, which on most
// problems reaches the least-squares solution in a few iterations; the search of ^N only when
// that polish does not end at a verified minimum, and then the polish once more from the
// search's result. Both the batch run (--refine) and the screen's polish command run this, so
// they give the same constants to the last bit.
#pragma once

#include <cstdint>
#include <functional>

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/polish.h"
#include "fit/problem.h"

namespace vexa::fit {

// How the runner of a refined fit follows it and stops it. Every hook may be empty.
struct RefineHooks {
  PolishPoll polish;                     // during each polish
  std::function<void()> searchStarting;  // the polish from the start values fell short
  SearchHooks search;                    // during the search that then runs
};

// What the search left that the reports name.
struct SearchSummary {
  std::int32_t iteration = 0;
  std::int64_t objectiveCount = 0;  // its evaluations of the sum of squares
  EvalError evalError;              // the text of the evaluation that ended it, if one did
};

struct RefineResult {
  PolishResult polish;  // the polish whose result stands (its counts those of both polishes)
  PolishResult fromStartValues;  // the first polish, from the start values
  PolishResult afterSearch;      // the second, from the search's result (searched only)
  bool searched = false;         // it fell short of a minimum, so the search ran
  bool fromSearch = false;       // the polish of the search's result stands
  SearchEnd searchEnd = SearchEnd::Finished;
  SearchSummary search;  // searched only
  Real startSum = 0;     // the sum of squares at the start values
  Real searchSum = 0;    // at the search's result (searched only)
  bool interrupted() const {
    return polish.end == PolishEnd::Interrupted || searchEnd == SearchEnd::Aborted;
  }
};

// The refined fit of p's type from run.fitPoint (run's variables set by collectFitVariables, its
// steps by prepareSearch). polishFit from there; when that ends anywhere but at a minimum that
// determines the constants, runSearch from the same start with hooks.search, then polishFit from
// the search's result: its final point when it finished, the best point it reported when it
// ended in an evaluation error (the start values when the very first evaluation failed). Of the
// two polishes the one that converged stands, or else the one with the lower sum of squares.
// On return run, the constants and run.result hold the result standing, as after polishFit;
// when the polish poll or the search's poll stopped the fit, they hold the point reached then
// (the caller decides what to keep).
RefineResult refineFit(Problem& p, const Program& program, FitRun& run,
                       const RefineHooks& hooks = {}, const PolishSettings& settings = {});

}  // namespace vexa::fit
