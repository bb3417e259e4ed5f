// The passes over many rows on threads: every chunk taken once, and a fit of many rows (its
// search, polish, curvature and uncertainties) the same to the last bit on one thread or many,
// an evaluation error included.
#include "fit/row_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "fit/objective.h"
#include "fit/polish.h"
#include "fit/search.h"
#include "fit/uncertainty.h"
#include "nist_certified.h"

namespace vexa::fit {
namespace {

using testing::TestFit;

TEST(RowThreads, EveryChunkOnceOnEveryPass) {
  RowThreads threads(4);
  EXPECT_EQ(threads.count(), 4);
  for (const int chunks : {1, 3, 1000}) {
    std::vector<std::atomic<int>> taken(static_cast<std::size_t>(chunks));
    std::atomic<bool> workerInRange = true;
    threads.run(chunks, [&](int chunk, int worker) {
      ++taken[static_cast<std::size_t>(chunk)];
      if (worker < 0 || worker >= 4) workerInRange = false;
    });
    for (const auto& count : taken) EXPECT_EQ(count.load(), 1);
    EXPECT_TRUE(workerInRange);
  }
}

// A decay with noise and a sigma per row over `rows` rows.
std::unique_ptr<TestFit> manyRowDecay(int rows) {
  std::vector<DataPair> data;
  std::vector<Real> sigma;
  for (int i = 0; i < rows; ++i) {
    const Real x = 20.0 * i / rows;
    data.push_back({x, 80 * std::exp(-0.3 * x) + 5 + 0.4 * std::sin(1.7 * i)});
    sigma.push_back(0.3 + 0.1 * std::cos(0.3 * i));
  }
  auto fit = std::make_unique<TestFit>("a*exp(-b*x)+c", data);
  fit->weigh(sigma);
  return fit;
}

struct Outcome {
  std::vector<Real> searched, polished, errors;
  Real searchSum = 0, polishSum = 0;
  int polishIterations = 0;
  PolishEnd end = PolishEnd::NotBuilt;
};

// The search from a poor start, the polish of its result and the uncertainties there.
Outcome fitOn(RowThreads* threads) {
  const auto fit = manyRowDecay(30000);
  prepareSearch(fit->p, fit->run);
  fit->set({50, 0.1, 1});
  for (int k = 0; k < 3; ++k)
    fit->run.fitStep[static_cast<std::size_t>(k)] =
        initialStep(fit->run.fitPoint[static_cast<std::size_t>(k)]);
  fit->p.maxIter = 120;
  fit->run.rowThreads = threads;
  Outcome o;
  runSearch(fit->p, fit->code, fit->run, {});
  o.searchSum = fit->run.shownValue;
  for (int k = 0; k < 3; ++k) o.searched.push_back(fit->constant(k));
  const PolishResult r = polishFit(fit->p, fit->code, fit->run);
  o.polishSum = r.sum;
  o.polishIterations = r.jacobians;
  o.end = r.end;
  for (int k = 0; k < 3; ++k) o.polished.push_back(fit->constant(k));
  const Uncertainties u = fitUncertainties(fit->p, fit->code, fit->run);
  for (int k = 0; k < 3; ++k) o.errors.push_back(u.standardError[static_cast<std::size_t>(k)]);
  return o;
}

TEST(RowThreads, AFitOfManyRowsGivesTheSameBitsOnAnyNumberOfThreads) {
  if (!polishAvailable()) GTEST_SKIP() << "this build has no polish";
  const Outcome alone = fitOn(nullptr);
  EXPECT_TRUE(polishConverged(alone.end)) << polishEndText(alone.end);
  EXPECT_NEAR(alone.polished[0], 80, 0.5);
  for (const int count : {1, 2, 3, 8}) {
    SCOPED_TRACE(count);
    RowThreads threads(count);
    const Outcome o = fitOn(&threads);
    EXPECT_EQ(o.searched, alone.searched);
    EXPECT_EQ(o.searchSum, alone.searchSum);
    EXPECT_EQ(o.polished, alone.polished);
    EXPECT_EQ(o.polishSum, alone.polishSum);
    EXPECT_EQ(o.polishIterations, alone.polishIterations);
    EXPECT_EQ(o.errors, alone.errors);
  }
}

// A function that fails from some row on: the sum stops at the first failing row in row order,
// with that row's error text, whichever thread met it first.
TEST(RowThreads, AnEvaluationErrorIsTheFirstFailingRowsOnAnyNumberOfThreads) {
  std::vector<DataPair> data;
  for (int i = 0; i < 20000; ++i) data.push_back({20000.0 - i, 1});
  TestFit fit("ln(x-a)", data);
  fit.set({7000.5});  // rows from 13000 on fail
  EvalError first;
  const Real sequential = [&] {
    Real sum = 0;
    for (const DataPair& row : data) {
      const Real r = evaluateFunction(fit.p, fit.code, row.x, first) - row.y;
      if (!first.empty()) break;
      sum = sum + r * r;
    }
    return sum;
  }();
  ASSERT_FALSE(first.empty());
  EvalError err;
  const Real alone = blockSumOfSquares(fit.p, fit.code, false, err);
  EXPECT_EQ(err.view(), first.view());
  EXPECT_NEAR(alone, sequential, 1e-9 * sequential);
  for (const int count : {2, 8}) {
    RowThreads threads(count);
    EvalError onThreads;
    EXPECT_EQ(blockSumOfSquares(fit.p, fit.code, false, onThreads, &threads), alone);
    EXPECT_EQ(onThreads.view(), first.view());
  }
}

}  // namespace
}  // namespace vexa::fit
