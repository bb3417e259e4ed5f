// The operations of the decoded steps with their derivatives, for the forward mode of
// fit/gradient.cpp and the reverse pass of fit/reverse_jacobian.cpp: each value comes from the
// very operation of fit/operations.h that the evaluator runs, on the same operands in the same
// order, so it is the evaluator's to the last bit; its partial derivatives are worked out
// beside it.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>

#include "fit/evaluator.h"
#include "fit/operations.h"

namespace vexa::fit::rules {

using StepOp = PreparedFunction::StepOp;

// The factors of d(a^b) = ca da + cb db for the power as the evaluator computes it: 0 for a = 0
// whatever b is (so nothing moves it along b, and along a only when b >= 1), otherwise
// e^(ln|a| b) with its sign, whose derivatives are r b / a and r ln|a|.
inline void powerFactors(Real a, Real logOfA, Real b, Real r, Real& ca, Real& cb) {
  if (a == 0) {
    ca = b > 1 ? 0 : b == 1 ? 1 : std::numeric_limits<Real>::infinity();
    cb = 0;
    return;
  }
  ca = r * b / a;
  cb = r * logOfA;
}

// a OP b for the binary operator with letter index `letter` (0 for +, ... 4 for ^), and its
// partial derivatives ca = d/da, cb = d/db.
inline ops::Outcome binaryOutcome(int letter, Real a, Real b, Real& ca, Real& cb) {
  ops::Outcome o;
  switch (letter) {
    case 0:
      o = ops::add(a, b);
      ca = 1, cb = 1;
      break;
    case 1:
      o = ops::subtract(a, b);
      ca = 1, cb = -1;
      break;
    case 2:
      o = ops::multiply(a, b);
      ca = b, cb = a;
      break;
    case 3:
      o = ops::divide(a, b);
      ca = 1 / b, cb = -o.value / b;  // d(a/b) = (da - r db) / b
      break;
    default: {
      const Real logOfA = a == 0 ? 0 : std::log(std::fabs(a));
      o = ops::powerByLogarithm(a, logOfA, b);
      powerFactors(a, logOfA, b, o.value, ca, cb);
    }
  }
  return o;
}

// 1 / sqrt((1 - a)(1 + a)): the factored form keeps its digits near |a| = 1.
inline Real inverseRootOfOneMinusSquare(Real a) { return 1 / std::sqrt((1 - a) * (1 + a)); }

// The derivative of function step `op` at argument a, where its result is r.
inline Real unaryDerivative(StepOp op, Real a, Real r) {
  switch (op) {
    case StepOp::Negate: return -1;
    case StepOp::Sqrt: return 1 / (2 * r);
    case StepOp::Ln: return 1 / a;
    case StepOp::Log: return 1 / (a * std::numbers::ln10);
    case StepOp::Exp: return r;  // 0 below -88, where the result is 0
    case StepOp::Sin: return std::cos(a);
    case StepOp::Cos: return -std::sin(a);
    case StepOp::Tan: {
      const Real c = std::cos(a);
      return 1 / (c * c);
    }
    case StepOp::Asin: return inverseRootOfOneMinusSquare(a);
    case StepOp::Acos: return -inverseRootOfOneMinusSquare(a);
    case StepOp::Atan: return 1 / (1 + a * a);
    case StepOp::Sinh: return std::cosh(a);
    case StepOp::Cosh: return std::sinh(a);
    case StepOp::Tanh: {
      const Real c = std::cosh(a);
      return 1 / (c * c);
    }
    case StepOp::Asinh: return 1 / std::sqrt(a * a + 1);
    case StepOp::Acosh: return 1 / std::sqrt((a - 1) * (a + 1));
    case StepOp::Atanh: return 1 / ((1 - a) * (1 + a));
    default: return 0;
  }
}

// The evaluator's own outcome of a function step (the value it computes and whether it fails).
inline ops::Outcome unaryOutcome(StepOp op, Real a) {
  switch (op) {
    case StepOp::Negate: return {ops::negate(a), false};
    case StepOp::Sqrt: return ops::squareRoot(a);
    case StepOp::Ln: return ops::naturalLog(a);
    case StepOp::Log: return ops::decimalLog(a);
    case StepOp::Exp: return ops::exponential(a);
    case StepOp::Sin: return ops::sine(a);
    case StepOp::Cos: return ops::cosine(a);
    case StepOp::Tan: return ops::tangent(a);
    case StepOp::Asin: return ops::arcSine(a);
    case StepOp::Acos: return ops::arcCosine(a);
    case StepOp::Atan: return ops::arcTangent(a);
    case StepOp::Sinh: return ops::hyperbolicSine(a);
    case StepOp::Cosh: return ops::hyperbolicCosine(a);
    case StepOp::Tanh: return ops::hyperbolicTangent(a);
    case StepOp::Asinh: return ops::inverseHyperbolicSine(a);
    case StepOp::Acosh: return ops::inverseHyperbolicCosine(a);
    case StepOp::Atanh: return ops::inverseHyperbolicTangent(a);
    default: return {0, true};
  }
}

}  // namespace vexa::fit::rules
