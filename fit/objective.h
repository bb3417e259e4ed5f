// The quantity the simplex minimises: the sum of squared errors of the function over the data
// block for the two fits, f or -f at the search variable for the minimum and the maximum.
#pragma once

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fit_run.h"
#include "fit/problem.h"
#include "fit/row_threads.h"

namespace vexa::fit {

// Sum over the rows of p's fitting block of (f(x) - y)^2, each residual divided by y first when
// relative and y is not 0, and by the row's sigma when p has them. Stops at the first evaluation
// error (err then holds its text) and returns the sum so far. An empty block gives 0. Over more
// than kChunkedRows rows the sum is taken a chunk at a time (on threads, when given), the
// chunks' sums added in chunk order.
Real blockSumOfSquares(const Problem& p, const Program& program, bool relative, EvalError& err,
                       RowThreads* threads = nullptr);

// The same for f over rows[0 .. n-1] (sumOfSquares of the block evaluator, in chunks beyond
// kChunkedRows rows).
Real fitSumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                     Residuals kind, EvalError& err, const Real* sigma, RowThreads* threads);

// How a function fit of this type measures each row's error.
inline Residuals residualsOf(FitType type) {
  return type == FitType::NormalisedFit ? Residuals::Relative : Residuals::Absolute;
}

// The function as run's search evaluates the sum of squares of a fit with p's constants now:
// run.function, made again where it does not fit any more.
const PreparedFunction& searchFunction(const Problem& p, const Program& program, FitRun& run);

// The objective at point: each coordinate is first written into its variable's constant slot,
// so the evaluator sees the trial values. For the minimum and the maximum the coordinate is
// clamped into [searchMin, searchMax] in point itself before f is evaluated there. Sets
// run.result to the objective and returns the value the panel shows for it (the sum of
// squares, or f); run.evalError tells whether the evaluation failed.
Real objective(Problem& p, const Program& program, FitRun& run, FitPoint& point);

// The value the panel shows for an objective value: f itself for the maximum, whose objective
// is -f, the objective for the other types.
Real shownForObjective(FitType type, Real objectiveValue);

}  // namespace vexa::fit
