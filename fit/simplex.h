// The downhill simplex search of the two fits, the minimum and the maximum, in the steps a
// caller can drive one at a time: start, test, step, end. runSimplex strings them together.
#pragma once

#include <optional>

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::fit {

// What testSimplex found.
enum class SimplexTest : std::uint8_t {
  Step,     // take another step
  Restart,  // a fit converged for the first time: start again from run.fitPoint
  Stop,     // converged or at the iteration limit: endSimplex
};

// Evaluates the start point run.fitPoint and reports it, then builds the simplex around it
// (vertex k + 1 moves variable k by its step) and evaluates every vertex. For the minimum and
// the maximum the start is first kept at least one step below searchMax. False after an
// evaluation error (reported through the hook).
bool startSimplex(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks);

// Ranks the vertices, computes run.spread and decides what comes next; a Restart uses up
// run.restartAllowed.
SimplexTest testSimplex(const Problem& p, FitRun& run);

// One iteration: reflects the worst vertex through the centroid of the others, reports and
// polls, then expands, accepts, contracts or shrinks. Returns nothing while the search goes on,
// Aborted when the poll said so, EvaluationError after a failed evaluation.
std::optional<SearchEnd> stepSimplex(Problem& p, const Program& program, FitRun& run,
                                     const SearchHooks& hooks);

// Takes the best vertex as the result: reports it and writes it into the constant slots.
void endSimplex(Problem& p, FitRun& run, const SearchHooks& hooks);

// The whole search from run.fitPoint and run.fitStep with p's tol and maxIter (read again at
// every test, so the interruption dialog may change them).
SearchEnd runSimplex(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks);

}  // namespace vexa::fit
