// Uncertainties at a solution: the closed forms of the straight line and of a relative fit,
// NIST's certified standard deviations at the certified values, and the cases that give no
// numbers (singular, ill-conditioned, no degrees of freedom, a failing function).
#include "fit/uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/polish_report.h"
#include "nist_certified.h"

namespace vexa::fit {
namespace {

// A test fit whose uncertainties are taken at the values it was set to.
struct Fit : testing::TestFit {
  using TestFit::TestFit;
  Uncertainties uncertainties(CovarianceScale scale = CovarianceScale::ReducedChiSquare) {
    return fitUncertainties(p, code, run, scale);
  }
};

Real relativeError(Real value, Real expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

TEST(Uncertainties, StraightLineHasItsClosedForm) {
  const std::vector<DataPair> rows = {{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 7.8}, {5, 10.1}, {7, 13.8}};
  // The least-squares line and its textbook uncertainties.
  const Real n = static_cast<Real>(rows.size());
  Real sx = 0, sy = 0;
  for (const DataPair& r : rows) sx += r.x, sy += r.y;
  const Real mx = sx / n, my = sy / n;
  Real sxx = 0, sxy = 0;
  for (const DataPair& r : rows) sxx += (r.x - mx) * (r.x - mx), sxy += (r.x - mx) * (r.y - my);
  const Real b = sxy / sxx, a = my - b * mx;
  Real sum = 0;
  for (const DataPair& r : rows) sum += (a + b * r.x - r.y) * (a + b * r.x - r.y);
  const Real s2 = sum / (n - 2);

  Fit fit("a+b*x", rows);
  fit.set({a, b});
  const Uncertainties u = fit.uncertainties();
  ASSERT_EQ(u.status, CovarianceStatus::Computed) << covarianceStatusText(u.status);
  EXPECT_EQ(u.rows, 6);
  EXPECT_EQ(u.variables, 2);
  EXPECT_LT(relativeError(u.sumOfSquares, sum), 1e-13);
  EXPECT_LT(relativeError(u.variance, s2), 1e-13);
  EXPECT_LT(relativeError(u.standardError[1], std::sqrt(s2 / sxx)), 1e-13);
  EXPECT_LT(relativeError(u.standardError[0], std::sqrt(s2 * (1 / n + mx * mx / sxx))), 1e-13);
  EXPECT_LT(relativeError(u.covariance[0][1], -mx * s2 / sxx), 1e-13);
  EXPECT_EQ(u.covariance[0][1], u.covariance[1][0]);
  EXPECT_EQ(u.correlation[0][0], 1);
  EXPECT_LT(relativeError(u.correlation[0][1], -mx / std::sqrt(sxx / n + mx * mx)), 1e-13);
  EXPECT_GT(u.condition, 1);
}

TEST(Uncertainties, ARelativeFitMeasuresTheRelativeResiduals) {
  // f = a x with relative residuals (a x - y) / y: the derivative of row i is x / y.
  const std::vector<DataPair> rows = {{1, 2.2}, {2, 3.7}, {4, 8.5}, {5, 9.6}};
  Real jj = 0, jy = 0;
  for (const DataPair& r : rows) jj += (r.x / r.y) * (r.x / r.y), jy += r.x / r.y;
  const Real a = jy / jj;
  Real sum = 0;
  for (const DataPair& r : rows) sum += ((a * r.x - r.y) / r.y) * ((a * r.x - r.y) / r.y);

  Fit fit("a*x", rows, FitType::NormalisedFit);
  fit.set({a});
  const Uncertainties u = fit.uncertainties();
  ASSERT_EQ(u.status, CovarianceStatus::Computed);
  EXPECT_LT(relativeError(u.sumOfSquares, sum), 1e-13);
  EXPECT_LT(relativeError(u.standardError[0], std::sqrt(sum / 3 / jj)), 1e-13);
}

TEST(Uncertainties, ExactDataHaveNoSpreadButTheirCorrelations) {
  Fit fit("a+b*x", {{0, 1}, {1, 3}, {2, 5}});
  fit.set({1, 2});
  const Uncertainties u = fit.uncertainties();
  ASSERT_EQ(u.status, CovarianceStatus::Computed);
  EXPECT_EQ(u.sumOfSquares, 0);
  EXPECT_EQ(u.standardError[0], 0);
  EXPECT_EQ(u.standardError[1], 0);
  EXPECT_NEAR(u.correlation[0][1], -std::sqrt(0.6), 1e-14);  // -mean / sqrt(Sxx / n + mean^2)
}

TEST(Uncertainties, CasesWithoutNumbers) {
  const std::vector<DataPair> rows = {{1, 1}, {2, 2.1}, {3, 2.9}, {4, 4.2}};
  struct Row {
    const char* text;
    std::vector<Real> values;
    std::vector<DataPair> rows;
    CovarianceStatus status;
  };
  const Row cases[] = {
      // Only the product of a and b counts.
      {"a*b*x", {1, 1}, rows, CovarianceStatus::Singular},
      // b does not change f at all.
      {"a*x+0*b", {1, 1}, rows, CovarianceStatus::Singular},
      // b's column is a's but for a part in 10^9: J^T J's condition is about 10^19.
      {"a*x+b*(x+1e-9*x^2)", {1, 1}, rows, CovarianceStatus::IllConditioned},
      {"a+b*x", {0, 1}, {{1, 1}, {2, 2}}, CovarianceStatus::NoDegreesOfFreedom},
      {"a*ln(x-b)", {1, 2}, rows, CovarianceStatus::EvaluationFailed},
      {"sqrt(a*x-1)", {1}, rows, CovarianceStatus::DerivativesNotFinite},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(c.text);
    Fit fit(c.text, c.rows);
    fit.set(c.values);
    const Uncertainties u = fit.uncertainties();
    EXPECT_EQ(u.status, c.status) << covarianceStatusText(u.status);
    EXPECT_EQ(u.standardError[0], 0);
  }
  // The failure's text is the evaluator's.
  Fit failing("a*ln(x-b)", rows);
  failing.set({1, 2});
  EXPECT_EQ(failing.uncertainties().evalError.view().substr(0, 4), "!ln(");
  // The condition is reported when it decides.
  Fit ill("a*x+b*(x+1e-9*x^2)", rows);
  ill.set({1, 1});
  EXPECT_GT(ill.uncertainties().condition, kMaxCondition);
}

// Standard deviations taken as absolute need no s^2: as many rows as constants give standard
// errors. a + b x through (1, 1) and (2, 2): J = [1 1; 1 2], (J^T J)^-1 = [5 -3; -3 2].
TEST(Uncertainties, AbsoluteDeviationsNeedNoDegreesOfFreedom) {
  Fit fit("a+b*x", {{1, 1}, {2, 2}});
  fit.set({0, 1});
  EXPECT_EQ(fit.uncertainties().status, CovarianceStatus::NoDegreesOfFreedom);
  const Uncertainties u = fit.uncertainties(CovarianceScale::Absolute);
  ASSERT_EQ(u.status, CovarianceStatus::Computed) << covarianceStatusText(u.status);
  EXPECT_NEAR(u.standardError[0], std::sqrt(5.0), 1e-13);
  EXPECT_NEAR(u.standardError[1], std::sqrt(2.0), 1e-13);
  EXPECT_NEAR(u.covariance[0][1], -3, 1e-13);
}

// ---- NIST's certified standard deviations ----

TEST(Uncertainties, MatchNistsCertifiedDeviationsAtTheCertifiedValues) {
  const std::vector<testing::NistCertified> problems = testing::nistCertified();
  ASSERT_EQ(problems.size(), 26u);
  for (const testing::NistCertified& c : problems) {
    SCOPED_TRACE(c.name);
    Fit fit(c.functionText(), c.rows);
    ASSERT_EQ(fit.run.fitVarCount, static_cast<int>(c.values.size()));
    fit.set(c.values);
    const Uncertainties u = fit.uncertainties();
    ASSERT_EQ(u.status, CovarianceStatus::Computed) << covarianceStatusText(u.status);
    // Lanczos1's data were made to 14 digits, of which the file keeps 10: its residuals, and so
    // s^2, are those of the rounding.
    if (c.name == "Lanczos1") continue;
    for (std::size_t k = 0; k < c.values.size(); ++k)
      EXPECT_LT(relativeError(u.standardError[k], c.deviations[k]), 1e-6) << "b" << k + 1;
  }
}

// Beyond 2000 rows the derivatives are folded into R a block of rows at a time. With every row
// of a NIST problem k times over, S and J^T J are k times those of the rows once and the degrees
// of freedom k m - p: the covariance is that of the rows once times (m - p) / (k m - p), and
// with the scale of given standard deviations, (J^T J)^-1, that of the rows once over k.
TEST(Uncertainties, ManyRowsGiveTheCovarianceOfTheirDerivativesInBlocks) {
  for (const testing::NistCertified& c : testing::nistCertified()) {
    if (c.name != "Misra1a" && c.name != "MGH09" && c.name != "Thurber") continue;
    SCOPED_TRACE(c.name);
    Real k = 0;
    const std::vector<DataPair> many = testing::repeatedPastTheTable(c.rows, k);
    const Real m = static_cast<Real>(c.rows.size()), p = static_cast<Real>(c.values.size());
    Fit once(c.functionText(), c.rows), repeated(c.functionText(), many);
    once.set(c.values);
    repeated.set(c.values);
    for (CovarianceScale scale : {CovarianceScale::ReducedChiSquare, CovarianceScale::Absolute}) {
      const Uncertainties a = fitUncertainties(once.p, once.code, once.run, scale);
      const Uncertainties b = fitUncertainties(repeated.p, repeated.code, repeated.run, scale);
      ASSERT_EQ(b.status, CovarianceStatus::Computed) << covarianceStatusText(b.status);
      EXPECT_EQ(b.rows, static_cast<int>(many.size()));
      EXPECT_LT(relativeError(b.sumOfSquares, k * a.sumOfSquares), 1e-12);
      EXPECT_LT(relativeError(b.condition, a.condition), 1e-6);
      const Real factor = scale == CovarianceScale::Absolute ? 1 / k : (m - p) / (k * m - p);
      for (std::size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_LT(relativeError(b.standardError[i], a.standardError[i] * std::sqrt(factor)), 1e-10)
            << i;
        for (std::size_t j = 0; j < c.values.size(); ++j)
          EXPECT_NEAR(b.correlation[i][j], a.correlation[i][j], 1e-10) << i << " " << j;
      }
    }
  }
}

TEST(Uncertainties, TheAbsoluteScaleLeavesOutTheSpreadOfTheResiduals) {
  const std::vector<DataPair> rows = {{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 7.8}, {5, 10.1}, {7, 13.8}};
  Fit fit("a+b*x", rows);
  fit.set({0.1, 1.9});
  const Uncertainties scaled = fitUncertainties(fit.p, fit.code, fit.run);
  const Uncertainties absolute =
      fitUncertainties(fit.p, fit.code, fit.run, CovarianceScale::Absolute);
  ASSERT_EQ(absolute.status, CovarianceStatus::Computed);
  EXPECT_EQ(absolute.scale, CovarianceScale::Absolute);
  EXPECT_EQ(absolute.variance, scaled.variance);  // still reported: the reduced chi-square
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t j = 0; j < 2; ++j)
      EXPECT_LT(relativeError(absolute.covariance[i][j], scaled.covariance[i][j] / scaled.variance),
                1e-14);
}

// The report of a polished fit of a and b over five rows, with its numbers to be set by a test.
struct PolishedPair {
  Problem p;
  FitRun run;
  RefinedFit refined;

  PolishedPair() {
    resetProblem(p);
    p.constants[1] = {"a", 1, '*'};
    p.constants[2] = {"b", 2, '*'};
    run.fitVarCount = 2;
    run.fitVarSlot = {1, 2};
    refined.result.polish.end = PolishEnd::SumConverged;
    refined.result.fromStartValues.end = PolishEnd::SumConverged;
    Uncertainties& u = refined.uncertainties;
    u.status = CovarianceStatus::Computed;
    u.variables = 2;
    u.rows = 5;
    u.correlation = {{{1, 0}, {0.5, 1}}};
  }

  std::string report() const {
    TextReport out;
    writePolishReport(p, run, refined, out);
    return out.out;
  }
};

TEST(Uncertainties, TheReportPrintsACorrelationOfAnySize) {
  // Correlations lie within -1..1 in theory; a near-singular fit can still bring any value, and
  // a fixed form of 1e12 and more would not fit a short buffer.
  PolishedPair fit;
  fit.refined.uncertainties.correlation = {{{1, 0}, {-3.5e12, 1}}};
  const std::string out = fit.report();
  const std::size_t row = out.rfind("\r\n         b");
  ASSERT_NE(row, std::string::npos) << out;
  EXPECT_EQ(out.substr(row + 2, out.find("\r\n", row + 2) - row - 2), "         b-3.5e+12   1.000");
}

TEST(Uncertainties, TheReportBreaksALineTooLongForTheScreenBetweenWords) {
  PolishedPair fit;
  PolishResult& start = fit.refined.result.fromStartValues;
  start.jacobians = 123;
  start.evaluations = 4567;
  start.refinements = 89;
  start.rejectedFaults = 1011;
  const std::string out = fit.report();
  EXPECT_NE(out.find("\r\n  123 iterations, 4567 evaluations, 89 Newton steps, 1011 trial points"
                     " where f\r\n      fails\r\n"),
            std::string::npos)
      << out;
  for (std::size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 79u) << out.substr(at, end - at);
}

}  // namespace
}  // namespace vexa::fit
