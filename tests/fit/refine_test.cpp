// The refined fit: the polish from the start values alone when it reaches a minimum, the search
// and a second polish when it does not, and the two ways of stopping it.
#include "fit/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fit/objective.h"
#include "fit/search.h"
#include "nist_certified.h"

namespace vexa::fit {
namespace {

using testing::TestFit;

class Refine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!polishAvailable()) GTEST_SKIP() << "this build has no polish";
    for (int i = 0; i < 30; ++i) {
      const Real x = 0.2 * i;
      decay.push_back({x, 5 * std::exp(-0.3 * x) + 1 + 0.01 * std::sin(5.0 * i)});
    }
  }

  // A decay fit from (1, 1, 0), with the steps ^N would take from there.
  TestFit decayFit() const {
    TestFit fit("a*exp(-b*x)+c", decay);
    fit.set({1, 1, 0});
    for (int k = 0; k < 3; ++k)
      fit.run.fitStep[static_cast<std::size_t>(k)] =
          initialStep(fit.run.fitPoint[static_cast<std::size_t>(k)]);
    return fit;
  }

  std::vector<DataPair> decay;
};

Real sumOf(TestFit& fit) {
  EvalError err;
  return blockSumOfSquares(fit.p, fit.code, false, err);
}

TEST_F(Refine, APolishFromTheStartValuesThatConvergesIsTheWholeFit) {
  TestFit fit = decayFit();
  TestFit alone = decayFit();
  const PolishResult expected = polishFit(alone.p, alone.code, alone.run);
  ASSERT_TRUE(polishConverged(expected.end)) << polishEndText(expected.end);

  const RefineResult r = refineFit(fit.p, fit.code, fit.run);
  EXPECT_FALSE(r.searched);
  EXPECT_FALSE(r.fromSearch);
  EXPECT_EQ(r.polish.end, expected.end);
  EXPECT_EQ(r.polish.jacobians, expected.jacobians);
  EXPECT_EQ(r.startSum, expected.startSum);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fit.constant(k), alone.constant(k)) << k;
  EXPECT_EQ(fit.run.iteration, 0);
  EXPECT_EQ(fit.run.objectiveCount, 0);
}

TEST_F(Refine, ThePolishThatFallsShortSendsTheSearchFirst) {
  // A loose ftol stops lmder far from the minimum when it starts at (1, 1, 0), and leaves the
  // Newton steps little to do from where a search to 1e-9 stops.
  PolishSettings settings;
  settings.ftol = 0.5;
  TestFit fit = decayFit();
  setTolDigit(fit.p, 9);
  fit.p.maxIter = 100000;
  int searchStarted = 0;
  RefineHooks hooks;
  hooks.searchStarting = [&] { ++searchStarted; };
  const RefineResult r = refineFit(fit.p, fit.code, fit.run, hooks, settings);
  EXPECT_EQ(r.fromStartValues.end, PolishEnd::NotStationary);
  EXPECT_EQ(searchStarted, 1);
  ASSERT_TRUE(r.searched);
  EXPECT_EQ(r.searchEnd, SearchEnd::Finished);
  EXPECT_GT(r.search.iteration, 2);
  EXPECT_TRUE(r.fromSearch);
  EXPECT_TRUE(polishConverged(r.polish.end)) << polishEndText(r.polish.end);
  EXPECT_EQ(r.polish.end, r.afterSearch.end);
  // The counts are both polishes', the sums those at the start values and after the search.
  EXPECT_EQ(r.polish.evaluations, r.fromStartValues.evaluations + r.afterSearch.evaluations);
  EXPECT_EQ(r.startSum, r.fromStartValues.startSum);
  EXPECT_EQ(r.searchSum, r.afterSearch.startSum);
  EXPECT_EQ(r.polish.sum, sumOf(fit));
  EXPECT_EQ(fit.run.shownValue, r.polish.sum);
  EXPECT_NEAR(fit.constant(0), 5, 0.05);
  EXPECT_NEAR(fit.constant(1), 0.3, 0.01);
}

TEST_F(Refine, WhenNeitherPolishConvergesTheLowerSumStands) {
  // sqrt(a - x) + 2 x fits best at a = 3, the edge of where it is defined: no polish converges,
  // and the search from a = 10 steps over the edge.
  std::vector<DataPair> rows;
  for (int i = 0; i <= 3; ++i) rows.push_back({1.0 * i, 2.0 * i});
  TestFit fit("sqrt(a-x)+2*x", rows);
  fit.set({10});
  fit.run.fitStep[0] = initialStep(10);
  const RefineResult r = refineFit(fit.p, fit.code, fit.run);
  ASSERT_TRUE(r.searched);
  EXPECT_EQ(r.searchEnd, SearchEnd::EvaluationError);
  EXPECT_FALSE(polishConverged(r.fromStartValues.end));
  EXPECT_FALSE(polishConverged(r.afterSearch.end));
  // It started from the search's best point, not from the one where f failed.
  EXPECT_NE(r.afterSearch.end, PolishEnd::StartFailed);
  EXPECT_EQ(r.polish.sum, std::min(r.fromStartValues.sum, r.afterSearch.sum));
  EXPECT_EQ(sumOf(fit), r.polish.sum);
  EXPECT_EQ(fit.run.fitPoint[0], fit.constant(0));
  EXPECT_GE(fit.constant(0), 3);
  EXPECT_LT(fit.constant(0), 3.001);
}

TEST_F(Refine, StopsWhenAPollSaysSo) {
  // The polish's poll: stopped at its first evaluation, no search.
  TestFit fit = decayFit();
  RefineHooks hooks;
  int polls = 0;
  hooks.polish = [&](int evaluations, Real) {
    ++polls;
    return evaluations >= 1;
  };
  RefineResult r = refineFit(fit.p, fit.code, fit.run, hooks);
  EXPECT_EQ(r.polish.end, PolishEnd::Interrupted);
  EXPECT_TRUE(r.interrupted());
  EXPECT_FALSE(r.searched);
  EXPECT_EQ(polls, 1);

  // The search's poll: after the first polish fell short, Esc in the search ends it all.
  PolishSettings settings;
  settings.maxEvaluations = 3;
  TestFit searched = decayFit();
  hooks = {};
  hooks.search.poll = [](FitRun&) { return PollAnswer::Abort; };
  r = refineFit(searched.p, searched.code, searched.run, hooks, settings);
  EXPECT_TRUE(r.searched);
  EXPECT_EQ(r.searchEnd, SearchEnd::Aborted);
  EXPECT_TRUE(r.interrupted());
  EXPECT_FALSE(r.fromSearch);
  EXPECT_EQ(r.afterSearch.evaluations, 0);
}

}  // namespace
}  // namespace vexa::fit
