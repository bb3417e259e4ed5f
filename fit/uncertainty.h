// The uncertainties of fitted constants at a solution: the covariance s^2 (J^T J)^-1 with
// s^2 = S / (n - p), the standard error of each constant and their correlations, where J holds
// the derivatives of the residuals (fit/gradient.h), S is the sum of squares, n the rows and p
// the constants. J^T J is never formed: its inverse comes from the singular values of J with
// its columns scaled to length 1, whose spread also tells how well J^T J is conditioned.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fit_run.h"
#include "fit/polish.h"
#include "fit/problem.h"

namespace vexa::fit {

// Whether the uncertainties are numbers, and if not why.
enum class CovarianceStatus : std::uint8_t {
  Computed,              // covariance, standard errors and correlations are set
  NotAFit,               // not a function fit with marked constants
  NoDegreesOfFreedom,    // no more rows than constants: s^2 has no divisor
  EvaluationFailed,      // the function fails at the point (evalError holds its text)
  DerivativesNotFinite,  // some derivative is infinite or not a number at the point
  Singular,              // J^T J is singular: some combination of constants does not move f
  IllConditioned,        // J^T J is too ill-conditioned for its inverse to mean anything
};

// The status in words, such as "J^T J is singular: the constants are not determined".
const char* covarianceStatusText(CovarianceStatus status);

// J^T J (with the columns of J scaled to length 1) counts as ill-conditioned beyond this
// condition number, 1 / epsilon: as a matrix of doubles it is then singular, and the
// uncertainties of some combination of constants exceed those of another by more than the
// arithmetic can hold.
constexpr Real kMaxCondition = 1 / std::numeric_limits<Real>::epsilon();

// What the covariance takes as the spread of the residuals. Scaled, the residuals' own spread
// s^2 = S / (n - p) (the reduced chi-square), which needs no standard deviations of the data or
// takes those given as relative weights; absolute, 1: the standard deviations the residuals
// were divided by are the data's true ones.
enum class CovarianceScale : std::uint8_t { ReducedChiSquare, Absolute };

struct Uncertainties {
  CovarianceStatus status = CovarianceStatus::NotAFit;
  CovarianceScale scale = CovarianceScale::ReducedChiSquare;
  int variables = 0;  // p
  int rows = 0;       // n
  Real sumOfSquares = 0;
  Real variance = 0;   // s^2 = S / (n - p), the reduced chi-square of a weighted fit
  Real condition = 0;  // of J^T J with the columns of J scaled to length 1; infinite if singular
  // Computed only:
  std::array<Real, MAX_FIT_VARIABLES> standardError{};
  std::array<std::array<Real, MAX_FIT_VARIABLES>, MAX_FIT_VARIABLES> covariance{};
  std::array<std::array<Real, MAX_FIT_VARIABLES>, MAX_FIT_VARIABLES> correlation{};
  EvalError evalError;
};

// The uncertainties from the m x n derivative matrix (column k at jacobian[k * ld], m rows) and
// the sum of squares sum. The derivatives must be finite. rows, when above m, is the number of
// data rows of a matrix that is the triangle R of their J's QR decomposition (m = n).
Uncertainties uncertaintiesOf(const Real* jacobian, int ld, int m, int n, Real sum,
                              CovarianceScale scale = CovarianceScale::ReducedChiSquare,
                              int rows = 0);

// The uncertainties of a fit of p's type at the constants' current values, over run's
// variables (collectFitVariables); program is the compiled function. The residuals are those
// of the objective, weighted by p's sigma when it has them. More than kWholeJacobianRows rows
// are taken a block at a time (fit/reduced_jacobian.h). Changes nothing.
Uncertainties fitUncertainties(const Problem& p, const Program& program, const FitRun& run,
                               CovarianceScale scale = CovarianceScale::ReducedChiSquare);

// fitUncertainties at the result of polish, the polish that left p and run as they are: from
// the triangle R it worked out there when it has one (many rows), so that the rows are not
// walked again; the same numbers either way.
Uncertainties polishedUncertainties(const Problem& p, const Program& program, const FitRun& run,
                                    const PolishResult& polish,
                                    CovarianceScale scale = CovarianceScale::ReducedChiSquare);

}  // namespace vexa::fit
