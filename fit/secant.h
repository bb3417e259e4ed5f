// The secant solver of the solve type: drives f(x) - solveTarget to 0 inside
// [searchMin, searchMax], stepping back into the range by a fixed table of offsets.
#pragma once

#include <array>
#include <optional>

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::fit {

// Where the solver goes on after its k-th step outside the range: searchMin + offset when it
// fell below, searchMax - offset when above.
constexpr std::array<Real, 9> RANGE_OFFSETS = {0.5, 0.1,  0.01,  0.001,  0.00001,
                                               0.9, 0.99, 0.999, 0.99999};

// Keeps the start x = run.fitPoint[0] a step inside the range, evaluates and reports it and
// sets up the secant pair (x and x + step). False after an evaluation error of the start.
bool startSecant(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks);

// One secant step, with its range correction, report and poll. Returns nothing while the
// search goes on; RangeGiveUp after the tenth step outside the range (x on a range end),
// Aborted when the poll said so, EvaluationError after a failed evaluation.
std::optional<SearchEnd> stepSecant(Problem& p, const Program& program, FitRun& run,
                                    const SearchHooks& hooks);

// Reports the last point and writes it into the search variable's slot.
void endSecant(Problem& p, FitRun& run, const SearchHooks& hooks);

// The whole solver run from run.fitPoint[0] with p's tol and maxIter.
SearchEnd runSecant(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks);

}  // namespace vexa::fit
