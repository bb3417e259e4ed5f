// The refined fit: polish first, the search only as its fallback.
#include "fit/refine.h"

#include "fit/search.h"

namespace vexa::fit {

namespace {

// The polish that ran first and the one after the search: whether the second stands.
bool secondStands(const PolishResult& first, const PolishResult& second) {
  if (polishConverged(second.end)) return true;
  if (second.end <= PolishEnd::StartFailed) return false;
  return first.end <= PolishEnd::StartFailed || second.sum < first.sum;
}

// The counts of both polishes in the one that stands.
void addCounts(PolishResult& kept, const PolishResult& other) {
  kept.evaluations += other.evaluations;
  kept.jacobians += other.jacobians;
  kept.refinements += other.refinements;
  kept.rejectedFaults += other.rejectedFaults;
}

}  // namespace

RefineResult refineFit(Problem& p, const Program& program, FitRun& run, const RefineHooks& hooks,
                       const PolishSettings& settings) {
  RefineResult r;
  // What a polish changes in run, to go back to the start for the search and to the first
  // polish's result if it stands.
  struct PolishedPart {
    FitPoint point, best;
    Real result, shown;
  };
  const auto partOf = [](const FitRun& f) {
    return PolishedPart{f.fitPoint, f.fitBest, f.result, f.shownValue};
  };
  const auto restore = [&](const PolishedPart& part) {
    run.fitPoint = part.point;
    run.fitBest = part.best;
    run.result = part.result;
    run.shownValue = part.shown;
    setFitConstants(p, run, run.fitPoint);
  };
  const PolishedPart start = partOf(run);
  r.fromStartValues = polishFit(p, program, run, settings, hooks.polish);
  r.polish = r.fromStartValues;
  r.startSum = r.fromStartValues.startSum;
  const PolishEnd end = r.fromStartValues.end;
  if (polishConverged(end) || end == PolishEnd::Interrupted || end <= PolishEnd::NotAFit) return r;

  const PolishedPart polishedFromStart = partOf(run);
  restore(start);
  if (hooks.searchStarting) hooks.searchStarting();
  r.searched = true;
  r.searchEnd = runSearch(p, program, run, hooks.search);
  r.search = {run.iteration, run.objectiveCount, run.evalError};
  r.searchSum = run.shownValue;
  if (r.searchEnd == SearchEnd::Aborted) return r;

  // fitBest is set once the search's start has been evaluated: after that, the first of the
  // evaluations it counts.
  if (r.searchEnd != SearchEnd::Finished)
    run.fitPoint = run.objectiveCount > 1 ? run.fitBest : start.point;
  r.afterSearch = polishFit(p, program, run, settings, hooks.polish);
  const PolishResult& second = r.afterSearch;
  if (second.end == PolishEnd::Interrupted || secondStands(r.fromStartValues, second)) {
    r.polish = second;
    r.fromSearch = true;
    addCounts(r.polish, r.fromStartValues);
  } else {
    addCounts(r.polish, second);
    restore(polishedFromStart);
  }
  return r;
}

}  // namespace vexa::fit
