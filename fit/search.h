// The search the solve command runs: the simplex for the fits, the minimum and the maximum,
// the secant solver for the solve type.
#pragma once

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::fit {

// Runs the search of p.fitType from run.fitPoint with run.fitStep; run's variables must be set
// (collectFitVariables). postfix is the function's postfix code. The result is left in
// run.fitPoint and, when the search finished, in the constant table. tol and maxIter are read
// from p at every test.
SearchEnd runSearch(Problem& p, const CompiledFunction& postfix, FitRun& run,
                    const SearchHooks& hooks);

}  // namespace vexa::fit
