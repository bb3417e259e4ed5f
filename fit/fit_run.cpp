// The run record's setup and the progress bookkeeping shared by the simplex and the solver.
#include "fit/fit_run.h"

#include <cmath>

namespace vexa::fit {

Real initialStep(Real value) {
  // The floor takes over below |value| = 1: 250 gives 2.5, while 0.5 and 0 both give 0.01, so a
  // variable that starts at zero still gets a nonzero step.
  const Real step = std::fabs(value) / 100;
  return step < 0.01 ? 0.01 : step;
}

bool isFunctionFit(FitType type) {
  return type == FitType::NormalisedFit || type == FitType::AbsoluteFit;
}

int collectFitVariables(Problem& p, FitRun& run) {
  run.fitVarCount = 0;
  if (!isFunctionFit(p.fitType)) {
    Constant& search = p.constants[searchSlot];
    search.name = p.constants[independentSlot].name;
    run.fitVarCount = 1;
    run.fitVarSlot[0] = searchSlot;
    run.fitPoint[0] = search.value;
    run.fitStep[0] = initialStep(search.value);
    return 1;
  }
  // Marked constants beyond the tenth in name order stay out of the run.
  for (const int slot : markedConstants(p)) {
    // Tested before the count grows, so that k stays inside run's fixed-size arrays.
    if (run.fitVarCount == MAX_FIT_VARIABLES) break;
    const Constant& c = p.constants[static_cast<std::size_t>(slot)];
    const auto k = static_cast<std::size_t>(run.fitVarCount++);
    run.fitVarSlot[k] = slot;
    run.fitPoint[k] = c.value;
    run.fitStep[k] = initialStep(c.value);
  }
  return run.fitVarCount;
}

void setFitConstants(Problem& p, const FitRun& run, const FitPoint& point) {
  for (int k = 0; k < run.fitVarCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    p.constants[static_cast<std::size_t>(run.fitVarSlot[i])].value = point[i];
  }
}

void reportProgress(const Problem& p, FitRun& run, Real shown, const SearchHooks& hooks,
                    bool forced) {
  // For Solve the result is a signed residual, so lower does not mean better and each point is
  // taken. At iteration 0 whatever bestObjective holds is ignored.
  run.newBest =
      forced || p.fitType == FitType::Solve || run.result < run.bestObjective || run.iteration == 0;
  if (run.newBest) {
    run.bestObjective = run.result;
    run.shownValue = shown;
    // The caller must leave in fitPoint the point that gave run.result, or the two would not
    // match.
    run.fitBest = run.fitPoint;
  }
  if (hooks.progress) hooks.progress(run);
}

bool searchShouldStop(const Problem& p, const FitRun& run) {
  // A fresh run has spread 0, which would pass any non-negative tolerance at once; an iteration
  // limit of 1 likewise takes effect only at iteration 2.
  return run.iteration >= 2 && (run.spread <= p.tol || run.iteration >= p.maxIter);
}

}  // namespace vexa::fit
