// The secant solver.
#include "fit/secant.h"

#include <cmath>

#include "fit/evaluator.h"

namespace vexa::fit {

namespace {

// f at x, counted; the error text stays in run.evalError.
Real evaluateAt(const Problem& p, const Program& program, FitRun& run, Real x) {
  ++run.objectiveCount;
  return evaluateFunction(p, program, x, run.evalError);
}

// The error text is the only sign of failure; the hook is optional and hears of it before the
// search ends.
bool failed(const FitRun& run, const SearchHooks& hooks) {
  if (run.evalError.empty()) return false;
  if (hooks.evaluationError) hooks.evaluationError(run, run.evalError.view());
  return true;
}

}  // namespace

bool startSecant(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  const Real step = run.fitStep[0];
  Real& x = run.fitPoint[0];
  if (x < p.searchMin + step) x = p.searchMin + step;
  // Applied last, so the upper end wins when the range is narrower than two steps.
  if (x > p.searchMax - step) x = p.searchMax - step;
  const Real f = evaluateAt(p, program, run, x);
  if (failed(run, hooks)) return false;
  run.result = f - p.solveTarget;
  run.bestObjective = run.result + 1;
  reportProgress(p, run, f, hooks, true);

  run.rangeHits = 0;
  run.a = x;
  run.fa = evaluateAt(p, program, run, run.a) - p.solveTarget;
  run.b = x + step;
  run.fb = evaluateAt(p, program, run, run.b) - p.solveTarget;
  return true;
}

std::optional<SearchEnd> stepSecant(Problem& p, const Program& program, FitRun& run,
                                    const SearchHooks& hooks) {
  ++run.iteration;
  Real& x = run.fitPoint[0];
  // Equal values would make the secant's divisor 0, so x moves on by one step instead. Otherwise x
  // is where the line through both points crosses 0: a = 1, fa = -2, b = 2, fb = 2 gives 2 - 2 * 1
  // / 4 = 1.5.
  if (run.fb != run.fa)
    x = run.b - run.fb * (run.b - run.a) / (run.fb - run.fa);
  else
    x += run.fitStep[0];

  if (run.rangeHits >= static_cast<int>(RANGE_OFFSETS.size())) {
    x = x < p.searchMin ? p.searchMin : p.searchMax;
    reportProgress(p, run, run.shownValue, hooks);
    return SearchEnd::RangeGiveUp;
  }
  if (x < p.searchMin || x > p.searchMax) {
    // The test above keeps this index within the table. Both range ends share the count: in a
    // range of 0 to 10, a first x of -3 becomes 0.5 and a second of 14 becomes 9.9.
    const Real offset = RANGE_OFFSETS[static_cast<std::size_t>(run.rangeHits++)];
    x = x < p.searchMin ? p.searchMin + offset : p.searchMax - offset;
    // Shown at once; the step below evaluates the same x again, checked.
    reportProgress(p, run, evaluateAt(p, program, run, x), hooks);
  }

  const Real f = evaluateAt(p, program, run, x);
  // Returns before the pair shifts, so a failed value never enters it.
  if (failed(run, hooks)) return SearchEnd::EvaluationError;
  run.result = f - p.solveTarget;
  // The older point is dropped whatever the signs, so the pair need not bracket the root.
  run.a = run.b;
  run.fa = run.fb;
  run.b = x;
  run.fb = run.result;
  run.spread = std::fabs(run.result);
  reportProgress(p, run, f, hooks);
  if (hooks.poll && hooks.poll(run) == PollAnswer::Abort) return SearchEnd::Aborted;
  return std::nullopt;
}

void endSecant(Problem& p, FitRun& run, const SearchHooks& hooks) {
  reportProgress(p, run, run.shownValue, hooks, true);
  p.constants[searchSlot].value = run.fitPoint[0];
}

SearchEnd runSecant(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  run.iteration = 0;
  if (!startSecant(p, program, run, hooks)) return SearchEnd::EvaluationError;
  while (!searchShouldStop(p, run))
    if (auto end = stepSecant(p, program, run, hooks)) return *end;
  // Only this ending writes x to the variable's slot through endSecant; an abort, a give-up or an
  // error returns earlier.
  endSecant(p, run, hooks);
  return SearchEnd::Finished;
}

}  // namespace vexa::fit
