// The figures a fitted function is reported with beside its constants and their standard
// errors: the (weighted) sum of squares over the degrees of freedom, R^2, and a confidence
// interval for each constant from Student's t distribution (through Boost.Math; a build without
// it has no intervals and says so).
#pragma once

#include <array>

#include "fit/problem.h"
#include "fit/uncertainty.h"

namespace vexa::fit {

// The confidence of the intervals.
constexpr Real kConfidenceLevel = 0.95;

struct FitFigures {
  bool weighted = false;     // the rows have standard deviations: the sum is a chi-square
  Real sumOfSquares = 0;     // of the residuals as the fit measures them (the chi-square)
  int degreesOfFreedom = 0;  // rows less fitted constants
  Real reducedSum = 0;       // sumOfSquares / degreesOfFreedom (0 without degrees of freedom)
  // 1 - S / S_tot, with S_tot the sum of the squared deviations of y from their mean, each
  // deviation and the mean weighted as the residuals are (by sigma, by y for the normalised fit);
  // not a number when every y is the same.
  Real rSquared = 0;
  bool intervals = false;  // the intervals are set (Computed uncertainties, t known)
  Real tQuantile = 0;      // t of kConfidenceLevel, two-sided, degreesOfFreedom
  std::array<Real, MAX_FIT_VARIABLES> low{}, high{};  // value -+ t standard error
};

// True when this build has Student's t distribution, and with it the intervals.
bool confidenceIntervalsAvailable();

// The two-sided quantile of Student's t with `degrees` degrees of freedom for `level`
// (2.2281 for 10 degrees and 0.95); 0 without the distribution or degrees of freedom.
Real studentT(Real level, int degrees);

// The figures of p's fit at its constants' values, with the uncertainties u taken there over
// the variables `slots` (u.variables of them, in the order of u).
FitFigures fitFigures(const Problem& p, const Uncertainties& u, const int* slots);

}  // namespace vexa::fit
