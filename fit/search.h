// The search the solve command runs: the simplex for the fits, the minimum and the maximum,
// the secant solver for the solve type; and the steps around it that every runner of a search
// (the ^N command, a run from the command line) takes alike.
#pragma once

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::fit {

// Runs the search of p.fitType from run.fitPoint with run.fitStep; run's variables must be set
// (collectFitVariables). program is the compiled function. The result is left in
// run.fitPoint and, when the search finished, in the constant table. tol and maxIter are read
// from p at every test.
SearchEnd runSearch(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks);

// After p's function compiled: starts run afresh and collects its variables. False when a
// function fit finds no marked constant.
bool prepareSearch(Problem& p, FitRun& run);

// True when p's type of fit has what it works on: a function fit needs a data pair in its
// fitting block (a sum of squares over no rows is no fit); the other types always have it.
bool hasDataToFit(const Problem& p);

// The start value x of the minimum, maximum and solve types, after prepareSearch: the run
// starts there and the search variable holds it. The step prepareSearch took from the value
// before stays in force.
void setSearchStart(Problem& p, FitRun& run, Real x);

// A range typed the wrong way round is swapped.
void orderSearchRange(Problem& p);

// True when a search that ended this way stopped at the iteration limit: it finished or was
// stopped with the iteration count at maxIter or beyond.
bool iterationLimitReached(const Problem& p, const FitRun& run, SearchEnd end);
// The same for a search that ended as `end` after `iterations`.
bool iterationLimitReached(const Problem& p, std::int32_t iterations, SearchEnd end);

// Keeps what a run of the minimum, maximum or solve type found (also after an error or when
// no search ran): the search variable and the solution x the report lists take run's x, and
// the report lists it as a result only when the search ran. Changes nothing for the fits,
// whose result is in the constants.
void keepSearchResult(Problem& p, const FitRun& run);

}  // namespace vexa::fit
