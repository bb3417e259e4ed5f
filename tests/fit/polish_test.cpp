// The Levenberg-Marquardt polish: least-squares solutions known in closed form reached from poor
// starts, relative residuals for the normalised fit, trial points where the function fails taken
// as rejected steps, and the ends that are no minimum.
#include "fit/polish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/objective.h"
#include "fit/reduced_jacobian.h"
#include "fit/uncertainty.h"
#include "nist_certified.h"

namespace vexa::fit {
namespace {

using testing::TestFit;

// The sum of squares of fit at its constants' values, as the objective measures it.
Real sumOf(TestFit& fit) {
  EvalError err;
  return blockSumOfSquares(fit.p, fit.code, fit.p.fitType == FitType::NormalisedFit, err);
}

Real relativeError(Real value, Real expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

// The weighted least-squares quadratic a + b x + c x^2 (weights w) by its normal equations in
// long double.
std::vector<Real> quadraticLeastSquares(const std::vector<DataPair>& rows,
                                        const std::vector<long double>& w) {
  long double m[3][4] = {};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const long double x = rows[i].x, y = rows[i].y;
    const long double basis[3] = {1, x, x * x};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += w[i] * basis[r] * basis[c];
      m[r][3] += w[i] * basis[r] * y;
    }
  }
  for (int c = 0; c < 3; ++c)
    for (int r = c + 1; r < 3; ++r) {
      const long double f = m[r][c] / m[c][c];
      for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  long double s[3];
  for (int r = 2; r >= 0; --r) {
    long double v = m[r][3];
    for (int k = r + 1; k < 3; ++k) v -= m[r][k] * s[k];
    s[r] = v / m[r][r];
  }
  return {static_cast<Real>(s[0]), static_cast<Real>(s[1]), static_cast<Real>(s[2])};
}

class Polish : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!polishAvailable()) GTEST_SKIP() << "this build has no polish";
  }
};

TEST_F(Polish, ReachesTheLeastSquaresSolutionOfBothFitTypes) {
  std::vector<DataPair> rows;
  for (int i = 0; i < 40; ++i) {
    const Real x = 0.25 * i;
    rows.push_back({x, 3 - 0.7 * x + 0.11 * x * x + 0.05 * std::sin(3.1 * i)});
  }
  std::vector<long double> plain(rows.size(), 1), relative(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    relative[i] = 1 / (static_cast<long double>(rows[i].y) * rows[i].y);
  for (FitType type : {FitType::AbsoluteFit, FitType::NormalisedFit}) {
    SCOPED_TRACE(static_cast<int>(type));
    const std::vector<Real> expected =
        quadraticLeastSquares(rows, type == FitType::AbsoluteFit ? plain : relative);
    TestFit fit("a+b*x+c*x^2", rows, type);
    fit.set({100, 100, -100});
    const PolishResult r = polishFit(fit.p, fit.code, fit.run);
    EXPECT_TRUE(polishConverged(r.end)) << polishEndText(r.end);
    for (int k = 0; k < 3; ++k) {
      EXPECT_LT(relativeError(fit.constant(k), expected[static_cast<std::size_t>(k)]), 1e-12) << k;
      EXPECT_EQ(fit.run.fitPoint[static_cast<std::size_t>(k)], fit.constant(k));
    }
    EXPECT_EQ(r.sum, sumOf(fit));
    EXPECT_EQ(fit.run.result, r.sum);
    EXPECT_GT(r.startSum, r.sum);
    EXPECT_GE(r.jacobians, 1);
    EXPECT_LT(r.orthogonality, 1e-12);
  }
}

TEST_F(Polish, WeightsEachResidualByItsSigma) {
  std::vector<DataPair> rows;
  std::vector<Real> sigma;
  std::vector<long double> weight;
  for (int i = 0; i < 40; ++i) {
    const Real x = 0.25 * i;
    rows.push_back({x, 3 - 0.7 * x + 0.11 * x * x + 0.05 * std::sin(3.1 * i)});
    sigma.push_back(0.01 + 0.02 * (i % 5));
    weight.push_back(1 / (static_cast<long double>(sigma.back()) * sigma.back()));
  }
  const std::vector<Real> expected = quadraticLeastSquares(rows, weight);
  TestFit fit("a+b*x+c*x^2", rows);
  fit.weigh(sigma);
  fit.set({100, 100, -100});
  const PolishResult r = polishFit(fit.p, fit.code, fit.run);
  EXPECT_TRUE(polishConverged(r.end)) << polishEndText(r.end);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(relativeError(fit.constant(k), expected[static_cast<std::size_t>(k)]), 1e-12) << k;
  // The sum is the chi-square: the weighted sum the objective measures.
  EXPECT_EQ(r.sum, sumOf(fit));
  Real chiSquare = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Real x = rows[i].x;
    const Real d =
        (fit.constant(0) + fit.constant(1) * x + fit.constant(2) * x * x - rows[i].y) / sigma[i];
    chiSquare += d * d;
  }
  EXPECT_LT(relativeError(r.sum, chiSquare), 1e-12);
}

// Beyond 2000 rows lmstr, and the steps after it, work on the rows folded into R of J's QR.
// NIST's problems with every row repeated until there are more than 2000 have the minimum of
// the rows once, which lmder reaches on J whole; from a start away from it the steps after
// lmstr need the curvature too.
TEST_F(Polish, ManyRowsTakeTheDerivativesARowAtATimeToTheSameMinimum) {
  for (const testing::NistCertified& nist : testing::nistCertified()) {
    if (nist.name != "Misra1a" && nist.name != "MGH09" && nist.name != "Eckerle4") continue;
    SCOPED_TRACE(nist.name);
    Real copies = 0;
    const std::vector<DataPair> many = testing::repeatedPastTheTable(nist.rows, copies);
    std::vector<Real> start;
    for (Real v : nist.values) start.push_back(v * 1.02);
    TestFit once(nist.functionText(), nist.rows), repeated(nist.functionText(), many);
    once.set(start);
    repeated.set(start);
    const PolishResult a = polishFit(once.p, once.code, once.run);
    const PolishResult b = polishFit(repeated.p, repeated.code, repeated.run);
    EXPECT_FALSE(a.rowAtATime);
    EXPECT_TRUE(b.rowAtATime);
    EXPECT_TRUE(polishConverged(a.end)) << polishEndText(a.end);
    EXPECT_TRUE(polishConverged(b.end)) << polishEndText(b.end);
    for (int k = 0; k < once.run.fitVarCount; ++k)
      EXPECT_LT(relativeError(repeated.constant(k), once.constant(k)), 1e-11) << k;
    EXPECT_LT(relativeError(b.sum, copies * a.sum), 1e-11);
    EXPECT_EQ(b.sum, sumOf(repeated));
    // The triangle the polish leaves gives the uncertainties a walk over the rows would.
    ASSERT_EQ(b.triangle.size(), static_cast<std::size_t>(repeated.run.fitVarCount) *
                                     static_cast<std::size_t>(repeated.run.fitVarCount));
    const Uncertainties kept = polishedUncertainties(repeated.p, repeated.code, repeated.run, b);
    const Uncertainties walked = fitUncertainties(repeated.p, repeated.code, repeated.run);
    ASSERT_EQ(kept.status, CovarianceStatus::Computed);
    EXPECT_EQ(kept.standardError, walked.standardError);
    EXPECT_EQ(kept.correlation, walked.correlation);
    EXPECT_TRUE(a.triangle.empty());
  }
}

// J and its decomposition as the polish leaves them at its result give the uncertainties that
// the rows evaluated there again give, to the bit, whichever way the covariance is scaled.
TEST_F(Polish, TheDerivativesItEndsWithGiveTheUncertaintiesThere) {
  for (const testing::NistCertified& nist : testing::nistCertified()) {
    SCOPED_TRACE(nist.name);
    TestFit fit(nist.functionText(), nist.rows);
    std::vector<Real> start;
    for (Real v : nist.values) start.push_back(v * 1.02);
    fit.set(start);
    const PolishResult r = polishFit(fit.p, fit.code, fit.run);
    ASSERT_FALSE(r.rowAtATime);
    if (!polishConverged(r.end)) continue;
    EXPECT_EQ(r.jacobian.size(), nist.rows.size() * nist.values.size());
    for (const CovarianceScale scale :
         {CovarianceScale::ReducedChiSquare, CovarianceScale::Absolute}) {
      const Uncertainties kept = polishedUncertainties(fit.p, fit.code, fit.run, r, scale);
      const Uncertainties walked = fitUncertainties(fit.p, fit.code, fit.run, scale);
      EXPECT_EQ(kept.status, walked.status);
      EXPECT_EQ(kept.rows, walked.rows);
      EXPECT_EQ(kept.sumOfSquares, walked.sumOfSquares);
      EXPECT_EQ(kept.variance, walked.variance);
      EXPECT_EQ(kept.condition, walked.condition);
      EXPECT_EQ(kept.standardError, walked.standardError);
      EXPECT_EQ(kept.covariance, walked.covariance);
      EXPECT_EQ(kept.correlation, walked.correlation);
    }
  }
}

TEST_F(Polish, RecoversTheConstantsOfExactData) {
  std::vector<DataPair> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({0.2 * i, 5 * std::exp(-0.3 * 0.2 * i) + 1});
  TestFit fit("a*exp(-b*x)+c", rows);
  fit.set({1, 1, 0});
  const PolishResult r = polishFit(fit.p, fit.code, fit.run);
  EXPECT_TRUE(polishConverged(r.end)) << polishEndText(r.end);
  EXPECT_NEAR(fit.constant(0), 5, 1e-12);
  EXPECT_NEAR(fit.constant(1), 0.3, 1e-12);
  EXPECT_NEAR(fit.constant(2), 1, 1e-12);
  EXPECT_LT(r.sum, 1e-25);
}

TEST_F(Polish, TakesPointsWhereTheFunctionFailsAsRejectedSteps) {
  std::vector<DataPair> logRows, rootRows;
  for (int i = 1; i <= 20; ++i) logRows.push_back({0.5 * i, 2 * std::log(0.5 * i - 0.3)});
  for (int i = 0; i <= 20; ++i) rootRows.push_back({0.5 * i, std::sqrt(12 - 0.5 * i)});
  // From b = -20 the first steps reach b > 0.5, where ln(x - b) fails for the first row.
  TestFit log("a*ln(x-b)", logRows);
  log.set({1, -20});
  PolishResult r = polishFit(log.p, log.code, log.run);
  EXPECT_TRUE(polishConverged(r.end)) << polishEndText(r.end);
  EXPECT_GT(r.rejectedFaults, 0);
  EXPECT_NEAR(log.constant(0), 2, 1e-12);
  EXPECT_NEAR(log.constant(1), 0.3, 1e-12);
  // From a = 1000 the first steps go below 10, where sqrt(a - x) fails.
  TestFit root("sqrt(a-x)", rootRows);
  root.set({1000});
  r = polishFit(root.p, root.code, root.run);
  EXPECT_TRUE(polishConverged(r.end)) << polishEndText(r.end);
  EXPECT_GT(r.rejectedFaults, 0);
  EXPECT_NEAR(root.constant(0), 12, 1e-12);
}

TEST_F(Polish, EndsThatAreNoMinimum) {
  std::vector<DataPair> zeros, decay, line;
  for (int i = 0; i <= 10; ++i) zeros.push_back({1.0 * i, 0});
  for (int i = 0; i < 30; ++i) decay.push_back({0.2 * i, 5 * std::exp(-0.3 * 0.2 * i) + 1});
  for (int i = 1; i <= 5; ++i) line.push_back({1.0 * i, 2.0 * i});

  // sqrt(a - x) fits zeros best as a comes down to 10, below which it fails.
  TestFit edge("sqrt(a-x)", zeros);
  edge.set({20});
  PolishResult r = polishFit(edge.p, edge.code, edge.run);
  EXPECT_EQ(r.end, PolishEnd::FaultBarrier) << polishEndText(r.end);
  EXPECT_FALSE(polishConverged(r.end));
  EXPECT_GE(edge.constant(0), 10);
  EXPECT_LT(edge.constant(0), 10.001);
  EXPECT_LT(r.sum, r.startSum);

  // A loose ftol stops lmder far from the minimum.
  TestFit loose("a*exp(-b*x)+c", decay);
  loose.set({1, 1, 0});
  PolishSettings settings;
  settings.ftol = 0.5;
  r = polishFit(loose.p, loose.code, loose.run, settings);
  EXPECT_EQ(r.end, PolishEnd::NotStationary) << polishEndText(r.end);
  EXPECT_GT(r.orthogonality, 1e-4);

  // Only the product a b counts.
  TestFit product("a*b*x", line);
  product.set({1, 1});
  r = polishFit(product.p, product.code, product.run);
  EXPECT_EQ(r.end, PolishEnd::Undetermined) << polishEndText(r.end);
  EXPECT_NEAR(product.constant(0) * product.constant(1), 2, 1e-12);

  // The evaluation limit.
  TestFit limited("a*exp(-b*x)+c", decay);
  limited.set({1, 1, 0});
  settings = {};
  settings.maxEvaluations = 3;
  r = polishFit(limited.p, limited.code, limited.run, settings);
  EXPECT_EQ(r.end, PolishEnd::EvaluationLimit) << polishEndText(r.end);
  EXPECT_LE(r.evaluations, 4);
  EXPECT_LT(r.sum, r.startSum);
  EXPECT_EQ(sumOf(limited), r.sum);

  // The slope of sqrt(a - 1) at a = 1 is infinite.
  TestFit steep("sqrt(a-1)+x", line);
  steep.set({1});
  r = polishFit(steep.p, steep.code, steep.run);
  EXPECT_EQ(r.end, PolishEnd::DerivativesNotFinite) << polishEndText(r.end);
  EXPECT_EQ(steep.constant(0), 1);
}

TEST_F(Polish, WhatItCannotStartOn) {
  const std::vector<DataPair> rows = {{1, 1}, {2, 2}, {3, 3}};
  // ln(x - 5) fails at every row: the start stands, with the evaluator's text.
  TestFit failing("ln(x-a)", rows);
  failing.set({5});
  PolishResult r = polishFit(failing.p, failing.code, failing.run);
  EXPECT_EQ(r.end, PolishEnd::StartFailed);
  EvalError expected;
  evaluateFunction(failing.p, failing.code, 1, expected);
  EXPECT_EQ(r.evalError.view(), expected.view());
  EXPECT_EQ(failing.constant(0), 5);

  // A weighted residual beyond the doubles at the start (a sigma of 1e-300 under an error of
  // about 1e10), with J whole and with many rows, whose start is measured a chunk at a time.
  for (const int count : {3, 2 * kWholeJacobianRows + 5}) {
    SCOPED_TRACE(count);
    std::vector<DataPair> many;
    std::vector<Real> sigma;
    for (int i = 0; i < count; ++i) {
      many.push_back({1.0 + i % 3, 1.0 + i % 3});
      sigma.push_back(i == count - 2 ? 1e-300 : 1);
    }
    many[static_cast<std::size_t>(count - 2)].y = -1e10;
    TestFit weighted("a*x", many);
    weighted.weigh(sigma);
    weighted.set({1});
    r = polishFit(weighted.p, weighted.code, weighted.run);
    EXPECT_EQ(r.end, PolishEnd::StartFailed);
    EXPECT_EQ(r.evalError.view(), "!Overflow");
    EXPECT_EQ(weighted.constant(0), 1);
  }

  TestFit short_("a+b*x+c*x^2+d*x^3", rows);
  short_.set({1, 1, 1, 1});
  EXPECT_EQ(polishFit(short_.p, short_.code, short_.run).end, PolishEnd::TooFewRows);

  TestFit minimum("(x-a)^2", rows, FitType::FindMinimum);
  minimum.run.fitVarCount = 1;
  EXPECT_EQ(polishFit(minimum.p, minimum.code, minimum.run).end, PolishEnd::NotAFit);
}

TEST(PolishWithoutMinpack, SaysSo) {
  if (polishAvailable()) GTEST_SKIP() << "this build has the polish";
  const std::vector<DataPair> rows = {{1, 1}, {2, 2}, {3, 3}};
  TestFit fit("a*x", rows);
  fit.set({3});
  const PolishResult r = polishFit(fit.p, fit.code, fit.run);
  EXPECT_EQ(r.end, PolishEnd::NotBuilt);
  EXPECT_FALSE(polishConverged(r.end));
  EXPECT_NE(std::string(polishEndText(r.end)).find("MINPACK"), std::string::npos);
}

}  // namespace
}  // namespace vexa::fit
