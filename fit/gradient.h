// Derivatives of the compiled function with respect to chosen constants, exact to rounding:
// forward mode through the decoded steps of the evaluator for one row, every stack entry
// carrying its value and its gradient, every operation with its own derivative; the residuals
// of a fit and their derivatives over many rows by the reverse pass of fit/reverse_jacobian.h.
#pragma once

#include <array>
#include <cstdint>

#include "fit/block_evaluator.h"
#include "fit/evaluator.h"
#include "fit/problem.h"

namespace vexa::fit {

// The constants a gradient is taken over: at most MAX_FIT_VARIABLES slots, in their order.
struct GradientVariables {
  int count = 0;
  std::array<int, MAX_FIT_VARIABLES> slot{};
  std::array<std::int8_t, MAX_CONSTANTS + 2> indexOfSlot{};  // 1 + variable index, 0 for none
};

// The variables for slots[0 .. count-1] (slots 1..128, each at most once); slots outside the
// table and those after the tenth are left out.
GradientVariables gradientVariables(const int* slots, int count);

using Gradient = std::array<Real, MAX_FIT_VARIABLES>;

// f(x) exactly as evaluatePrepared gives it, bit for bit, and gradient[k] = df / d(constant in
// v.slot[k]) for k < v.count. An evaluation that fails gives what evaluatePrepared gives (0 and
// its error text in err, or its end of the program for a malformed code) and a zero gradient.
// A derivative that does not exist where the value does (sqrt at 0, asin at 1) is infinite or
// not a number; the value and err are not affected by it.
Real evaluateGradient(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                      Real x, Gradient& gradient, EvalError& err);

// The fit residuals and their derivatives over rows[0 .. n-1]: residual[i] = f(x) - y, divided
// by y when kind is Relative and y is not 0, then by sigma[i] when sigma is given, as the fit
// objective measures it; jacobian[k * ld + i] = d residual[i] / d(constant v.slot[k]) (one
// column of ld reals per variable), by the reverse pass of fit/reverse_jacobian.h a block of
// rows at a time. Returns the first row whose evaluation fails, with its error text in err, or n.
int residualJacobian(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                     const DataPair* rows, int n, Residuals kind, Real* residual, Real* jacobian,
                     int ld, EvalError& err, const Real* sigma = nullptr);

}  // namespace vexa::fit
