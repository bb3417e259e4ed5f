// The covariance from the singular value decomposition of the scaled derivative matrix: with
// J D^-1 = U S V^T (D the column lengths), (J^T J)^-1 = D^-1 V S^-2 V^T D^-1.
#include "fit/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/gradient.h"
#include "fit/objective.h"
#include "fit/reduced_jacobian.h"
#include "fit/scaled_svd.h"

namespace vexa::fit {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// ORDER CovarianceStatus
constexpr const char* kStatusTexts[] = {
    "computed",
    "only a function fit with marked constants has uncertainties",
    "no degrees of freedom: the fit has no more data rows than constants",
    "the function fails at the solution",
    "the derivatives are not finite at the solution",
    "J^T J is singular: some combination of the constants does not change the function",
    "J^T J is ill-conditioned: the uncertainties cannot be computed reliably",
};
static_assert(sizeof kStatusTexts / sizeof kStatusTexts[0] ==
              static_cast<std::size_t>(CovarianceStatus::IllConditioned) + 1);

}  // namespace

const char* covarianceStatusText(CovarianceStatus status) {
  return kStatusTexts[static_cast<std::size_t>(status)];
}

namespace {

// uncertaintiesOf, with J's decomposition given when it is known already (null: made here).
Uncertainties uncertaintiesFrom(const Real* jacobian, int ld, int m, int n, Real sum,
                                CovarianceScale scale, int rows, const ScaledSvd* known) {
  Uncertainties u;
  const int dataRows = std::max(rows, m);
  u.scale = scale;
  u.variables = n;
  u.rows = dataRows;
  u.sumOfSquares = sum;
  if (n < 1) return u;
  // Standard deviations taken as absolute need no s^2, so as many rows as constants will do.
  if (dataRows < n || (dataRows == n && scale != CovarianceScale::Absolute)) {
    u.status = CovarianceStatus::NoDegreesOfFreedom;
    return u;
  }
  if (dataRows > n) u.variance = sum / (dataRows - n);

  ScaledSvd made;
  if (known == nullptr) {
    made = scaledSvd(jacobian, ld, m, n);
    made.rows = dataRows;
  }
  const ScaledSvd& d = known == nullptr ? made : *known;
  u.condition = d.ratio() * d.ratio();
  if (d.rankDeficient()) {
    u.status = CovarianceStatus::Singular;
    return u;
  }
  if (u.condition > kMaxCondition) {
    u.status = CovarianceStatus::IllConditioned;
    return u;
  }
  // The inverse of the scaled J^T J: V S^-2 V^T.
  SmallMatrix inverse{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        inverse[at(i)][at(j)] +=
            d.v[at(k)][at(i)] * d.v[at(k)][at(j)] / (d.sigma[at(k)] * d.sigma[at(k)]);
  const Real spread = scale == CovarianceScale::Absolute ? 1 : u.variance;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      u.covariance[at(i)][at(j)] =
          spread * inverse[at(i)][at(j)] / (d.length[at(i)] * d.length[at(j)]);
      // From the scaled inverse, so that a zero residual (s^2 = 0) keeps its correlations.
      u.correlation[at(i)][at(j)] =
          i == j ? 1
                 : inverse[at(i)][at(j)] / std::sqrt(inverse[at(i)][at(i)] * inverse[at(j)][at(j)]);
    }
    u.standardError[at(i)] = std::sqrt(u.covariance[at(i)][at(i)]);
  }
  u.status = CovarianceStatus::Computed;
  return u;
}

}  // namespace

Uncertainties uncertaintiesOf(const Real* jacobian, int ld, int m, int n, Real sum,
                              CovarianceScale scale, int rows) {
  return uncertaintiesFrom(jacobian, ld, m, n, sum, scale, rows, nullptr);
}

namespace {

// fitUncertainties for more than kWholeJacobianRows rows: R of J's QR a block of rows at a time,
// the chunks of rows on threads when given.
Uncertainties reducedUncertainties(const Problem& p, const PreparedFunction& f,
                                   const GradientVariables& v, RowRange block,
                                   CovarianceScale scale, RowThreads* threads) {
  Uncertainties u;
  u.scale = scale;
  u.variables = v.count;
  u.rows = block.count();
  ReducedJacobian reduced(v.count);
  // Each chunk's sum of squares, added in chunk order; a derivative that is not finite stops.
  std::vector<Real> sums(static_cast<std::size_t>(chunkCount(block.count())), 0);
  const int done = foldRows(
      f, p, v, p.data.data() + block.first, fittingSigma(p), block.count(), residualsOf(p.fitType),
      threads, reduced,
      [&](int chunk, int, int count, const Real* residual, const Real* jacobian) {
        Real& sum = sums[static_cast<std::size_t>(chunk)];
        for (int i = 0; i < count; ++i) {
          for (int k = 0; k < v.count; ++k)
            if (!std::isfinite(jacobian[k * kJacobianChunkRows + i])) return false;
          sum = sum + residual[i] * residual[i];
        }
        return true;
      },
      u.evalError);
  if (done >= 0 && done < block.count()) {
    u.status = CovarianceStatus::EvaluationFailed;
    return u;
  }
  if (done < 0) {
    u.status = CovarianceStatus::DerivativesNotFinite;
    return u;
  }
  Real sum = 0;
  for (const Real part : sums) sum = sum + part;
  return uncertaintiesOf(reduced.r.data(), v.count, v.count, v.count, sum, scale, block.count());
}

}  // namespace

Uncertainties fitUncertainties(const Problem& p, const Program& program, const FitRun& run,
                               CovarianceScale scale) {
  Uncertainties u;
  u.scale = scale;
  const int n = run.fitVarCount;
  u.variables = n;
  if (!isFunctionFit(p.fitType) || n < 1) return u;
  const RowRange block = fittingRows(p);
  const int m = block.count();
  u.rows = m;
  const GradientVariables v = gradientVariables(run.fitVarSlot.data(), n);
  if (m > kWholeJacobianRows)
    return reducedUncertainties(p, preparedFunction(program), v, block, scale, run.rowThreads);
  // One pass gives the residuals, whose sum of squares is the objective's to the bit, and the
  // derivatives.
  const auto um = static_cast<std::size_t>(m);
  std::vector<Real> residual(um), jacobian(um * static_cast<std::size_t>(n));
  if (residualJacobian(preparedFunction(program), p, v, p.data.data() + block.first, m,
                       residualsOf(p.fitType), residual.data(), jacobian.data(), m, u.evalError,
                       fittingSigma(p)) < m) {
    u.status = CovarianceStatus::EvaluationFailed;
    return u;
  }
  Real sum = 0;
  for (const Real r : residual) sum = sum + r * r;
  if (m < n || (m == n && scale != CovarianceScale::Absolute)) {
    u.sumOfSquares = sum;
    u.status = CovarianceStatus::NoDegreesOfFreedom;
    return u;
  }
  for (Real d : jacobian) {
    if (!std::isfinite(d)) {
      u.sumOfSquares = sum;
      u.status = CovarianceStatus::DerivativesNotFinite;
      return u;
    }
  }
  return uncertaintiesOf(jacobian.data(), m, m, n, sum, scale);
}

Uncertainties polishedUncertainties(const Problem& p, const Program& program, const FitRun& run,
                                    const PolishResult& polish, CovarianceScale scale) {
  const int n = run.fitVarCount;
  const int m = fittingRows(p).count();
  const auto un = static_cast<std::size_t>(n);
  if (polish.rowAtATime && polish.triangle.size() == un * un)
    return uncertaintiesOf(polish.triangle.data(), n, n, n, polish.sum, scale, m);
  // J there as fitUncertainties would make it, and its decomposition as uncertaintiesOf would.
  if (!polish.rowAtATime && polish.jacobian.size() == static_cast<std::size_t>(m) * un &&
      polish.decomposition.m == m && polish.decomposition.n == n && n >= 1) {
    return uncertaintiesFrom(polish.jacobian.data(), m, m, n, polish.jacobianSum, scale, 0,
                             &polish.decomposition);
  }
  return fitUncertainties(p, program, run, scale);
}

}  // namespace vexa::fit
