// The downhill simplex: reflection 1, expansion 1.9, contraction 0.51 toward the worst vertex,
// shrink 0.5 toward the best, a spread of the vertex values as convergence measure and one
// restart for the fits.
#include "fit/simplex.h"

#include <cmath>

#include "fit/objective.h"

namespace vexa::fit {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Evaluates the objective at run.fitPoint; false (after telling the hook) when it failed.
bool evaluateAtPoint(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks,
                     Real& shown) {
  shown = objective(p, program, run, run.fitPoint);
  if (hooks.evaluated) hooks.evaluated(run);
  if (run.evalError.empty()) return true;
  if (hooks.evaluationError) hooks.evaluationError(run, run.evalError.view());
  return false;
}

// Evaluates vertex i through run.fitPoint and keeps the (possibly clamped) point and its value.
bool evaluateVertex(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks,
                    int i) {
  run.fitPoint = run.vertex[at(i)];
  Real shown;
  const bool ok = evaluateAtPoint(p, program, run, hooks, shown);
  run.vertex[at(i)] = run.fitPoint;
  run.vertexValue[at(i)] = run.result;
  return ok;
}

// c = the mean of every vertex but h, summed in vertex order.
void computeCentroid(FitRun& run) {
  const int n = run.fitVarCount;
  for (int j = 0; j < n; ++j) {
    Real sum = 0;
    for (int i = 0; i <= n; ++i)
      if (i != run.highest) sum += run.vertex[at(i)][at(j)];
    run.centroid[at(j)] = sum / n;
  }
}

// h, l and s; strict comparisons, so among equal values the lowest index wins.
void rankVertices(FitRun& run) {
  const int n = run.fitVarCount;
  const auto& F = run.vertexValue;
  run.highest = 0;
  run.lowest = 0;
  for (int i = 0; i <= n; ++i) {
    if (F[at(i)] > F[at(run.highest)]) run.highest = i;
    if (F[at(i)] < F[at(run.lowest)]) run.lowest = i;
  }
  run.second = run.highest == 0 ? 1 : 0;
  for (int i = 0; i <= n; ++i)
    if (i != run.highest && F[at(i)] > F[at(run.second)]) run.second = i;
}

// sqrt(sum (F - mean)^2 / n), divided by sqrt(|mean|) unless the mean is 0.
Real vertexSpread(const FitRun& run) {
  const int n = run.fitVarCount;
  const auto& F = run.vertexValue;
  Real sum = 0;
  for (int i = 0; i <= n; ++i) sum += F[at(i)];
  const Real mean = sum / (n + 1);
  Real squares = 0;
  for (int i = 0; i <= n; ++i) squares += (F[at(i)] - mean) * (F[at(i)] - mean);
  Real spread = std::sqrt(squares / n);
  if (mean != 0) spread /= std::sqrt(std::fabs(mean));
  return spread;
}

void acceptAsWorst(FitRun& run, const FitPoint& point, Real value) {
  run.vertex[at(run.highest)] = point;
  run.vertexValue[at(run.highest)] = value;
}

// x_e = c + 1.9 (x_r - c), from the reflected point in run.fitPoint.
bool tryExpansion(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  for (int j = 0; j < run.fitVarCount; ++j)
    run.fitPoint[at(j)] = 1.9 * run.fitPoint[at(j)] - 0.9 * run.centroid[at(j)];
  Real shown;
  if (!evaluateAtPoint(p, program, run, hooks, shown)) return false;
  acceptAsWorst(run, run.fitPoint, run.result);  // taken even when no better than x_r
  return true;
}

// Every vertex but l halfway toward l, then evaluated again in vertex order.
bool shrinkTowardBest(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  const int n = run.fitVarCount;
  const FitPoint& best = run.vertex[at(run.lowest)];
  for (int i = 0; i <= n; ++i) {
    if (i == run.lowest) continue;
    for (int j = 0; j < n; ++j)
      run.vertex[at(i)][at(j)] = (best[at(j)] + run.vertex[at(i)][at(j)]) * 0.5;
  }
  for (int i = 0; i <= n; ++i)
    if (i != run.lowest && !evaluateVertex(p, program, run, hooks, i)) return false;
  return true;
}

// x_c = c + 0.51 (x_h - c); kept when no worse than h, otherwise the simplex shrinks.
bool contractTowardWorst(Problem& p, const Program& program, FitRun& run,
                         const SearchHooks& hooks) {
  const FitPoint& worst = run.vertex[at(run.highest)];
  for (int j = 0; j < run.fitVarCount; ++j)
    run.fitPoint[at(j)] = 0.49 * run.centroid[at(j)] + 0.51 * worst[at(j)];
  Real shown;
  if (!evaluateAtPoint(p, program, run, hooks, shown)) return false;
  if (run.result <= run.vertexValue[at(run.highest)]) {
    acceptAsWorst(run, run.fitPoint, run.result);
    return true;
  }
  return shrinkTowardBest(p, program, run, hooks);
}

}  // namespace

bool startSimplex(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  Real shown;
  if (!evaluateAtPoint(p, program, run, hooks, shown)) return false;
  run.bestObjective = run.result + 1;
  reportProgress(p, run, shown, hooks, true);
  if (!isFunctionFit(p.fitType) && run.fitPoint[0] > p.searchMax - run.fitStep[0])
    run.fitPoint[0] = p.searchMax - run.fitStep[0];

  const int n = run.fitVarCount;
  for (int i = 0; i <= n; ++i) {
    run.vertex[at(i)] = run.fitPoint;
    if (i > 0) run.vertex[at(i)][at(i - 1)] += run.fitStep[at(i - 1)];
  }
  for (int i = 0; i <= n; ++i)
    if (!evaluateVertex(p, program, run, hooks, i)) return false;
  return true;
}

SimplexTest testSimplex(const Problem& p, FitRun& run) {
  rankVertices(run);
  run.spread = vertexSpread(run);
  if (run.spread <= p.tol && isFunctionFit(p.fitType) && run.restartAllowed) {
    run.restartAllowed = false;
    return SimplexTest::Restart;
  }
  return searchShouldStop(p, run) ? SimplexTest::Stop : SimplexTest::Step;
}

std::optional<SearchEnd> stepSimplex(Problem& p, const Program& program, FitRun& run,
                                     const SearchHooks& hooks) {
  ++run.iteration;
  computeCentroid(run);
  const FitPoint& worst = run.vertex[at(run.highest)];
  for (int j = 0; j < run.fitVarCount; ++j)
    run.fitPoint[at(j)] = 2 * run.centroid[at(j)] - worst[at(j)];  // x_r = 2c - x_h
  Real shown;
  if (!evaluateAtPoint(p, program, run, hooks, shown)) return SearchEnd::EvaluationError;
  const Real reflectedValue = run.result;
  reportProgress(p, run, shown, hooks);
  if (hooks.poll && hooks.poll(run) == PollAnswer::Abort) return SearchEnd::Aborted;

  bool ok = true;
  const Real secondValue = run.vertexValue[at(run.second)];
  if (reflectedValue <= secondValue && reflectedValue < run.vertexValue[at(run.lowest)]) {
    ok = tryExpansion(p, program, run, hooks);
  } else if (reflectedValue <= secondValue) {
    acceptAsWorst(run, run.fitPoint, reflectedValue);
  } else {
    if (reflectedValue <= run.vertexValue[at(run.highest)])
      acceptAsWorst(run, run.fitPoint, reflectedValue);
    ok = contractTowardWorst(p, program, run, hooks);
  }
  if (!ok) return SearchEnd::EvaluationError;
  return std::nullopt;
}

void endSimplex(Problem& p, FitRun& run, const SearchHooks& hooks) {
  const Real best = run.vertexValue[at(run.lowest)];
  run.fitPoint = run.vertex[at(run.lowest)];
  run.bestObjective = best + 1;
  run.result = best;
  reportProgress(p, run, shownForObjective(p.fitType, best), hooks, true);
  setFitConstants(p, run, run.fitPoint);
}

SearchEnd runSimplex(Problem& p, const Program& program, FitRun& run, const SearchHooks& hooks) {
  run.iteration = 0;
  run.restartAllowed = true;
  for (;;) {
    if (!startSimplex(p, program, run, hooks)) return SearchEnd::EvaluationError;
    for (;;) {
      const SimplexTest test = testSimplex(p, run);
      if (test == SimplexTest::Restart) break;
      if (test == SimplexTest::Stop) {
        endSimplex(p, run, hooks);
        return SearchEnd::Finished;
      }
      if (auto end = stepSimplex(p, program, run, hooks)) return *end;
    }
  }
}

}  // namespace vexa::fit
