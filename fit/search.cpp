// Choosing the search for the type of fit, and the steps around a search.
#include "fit/search.h"

#include <utility>

#include "fit/secant.h"
#include "fit/simplex.h"

namespace vexa::fit {

SearchEnd runSearch(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  run.searched = true;
  if (p.fitType == FitType::Solve) return runSecant(p, program, run, hooks);
  return runSimplex(p, program, run, hooks);
}

bool prepareSearch(Problem& p, FitRun& run) {
  // A copy of a run at its start, member by member: a new run would first be cleared whole,
  // the room for the search's function included.
  static const FitRun kStart{};
  run = kStart;
  return collectFitVariables(p, run) > 0;
}

bool hasDataToFit(const Problem& p) {
  return !isFunctionFit(p.fitType) || fittingRows(p).count() > 0;
}

void setSearchStart(Problem& p, FitRun& run, Real x) {
  run.fitPoint[0] = x;
  p.constants[searchSlot].value = x;
}

void orderSearchRange(Problem& p) {
  if (p.searchMax < p.searchMin) std::swap(p.searchMin, p.searchMax);
}

bool iterationLimitReached(const Problem& p, const FitRun& run, SearchEnd end) {
  return iterationLimitReached(p, run.iteration, end);
}

bool iterationLimitReached(const Problem& p, std::int32_t iterations, SearchEnd end) {
  return (end == SearchEnd::Finished || end == SearchEnd::Aborted) && iterations >= p.maxIter;
}

void keepSearchResult(Problem& p, const FitRun& run) {
  if (isFunctionFit(p.fitType)) return;
  p.constants[searchSlot].value = run.fitPoint[0];
  const auto type = static_cast<std::size_t>(static_cast<int>(p.fitType) - 2);
  p.solutionX[type] = run.fitPoint[0];
  p.solutionSearched[type] = run.searched;
}

}  // namespace vexa::fit
