// Forward-mode derivatives. Each stack entry holds its value, computed by the very operations of
// fit/operations.h that the evaluator runs, on the same operands in the same order, and its
// gradient over the chosen constants, computed beside it. An entry that depends on no chosen
// constant (x, a number, an unchosen constant and what comes of those alone) carries no gradient.
#include "fit/gradient.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "fit/operations.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;

constexpr Real INFINITE = std::numeric_limits<Real>::infinity();

// A stack entry. d holds the gradient only when active.
struct Dual {
  Real value;
  bool active;
  Real d[MAX_FIT_VARIABLES];
};

// The operand steps follow the order of their push steps (x, constant, number), five operators
// each to the right and three to the left; operandOf and letterOf rely on it.
static_assert(static_cast<int>(StepOp::PushConstant) == static_cast<int>(StepOp::PushVariable) + 1);
static_assert(static_cast<int>(StepOp::PushNumber) == static_cast<int>(StepOp::PushVariable) + 2);
static_assert(static_cast<int>(StepOp::AddConstant) == static_cast<int>(StepOp::AddVariable) + 5);
static_assert(static_cast<int>(StepOp::PowerNumber) == static_cast<int>(StepOp::AddVariable) + 14);
static_assert(static_cast<int>(StepOp::ConstantSubtract) ==
              static_cast<int>(StepOp::VariableSubtract) + 3);
static_assert(static_cast<int>(StepOp::NumberPower) ==
              static_cast<int>(StepOp::VariableSubtract) + 8);

// The derivative term c * d, where a zero derivative stays 0 even for an infinite factor: the
// entry does not depend on that constant at all.
inline Real term(Real c, Real d) { return d == 0 ? 0 : c * d; }

// out's gradient := ca * a's + cb * b's, over the active operands only. out may be a or b.
inline void combineGradients(Dual& out, const Dual& a, Real ca, const Dual& b, Real cb, int n) {
  if (a.active && b.active) {
    for (int k = 0; k < n; ++k) out.d[k] = term(ca, a.d[k]) + term(cb, b.d[k]);
  } else if (a.active) {
    for (int k = 0; k < n; ++k) out.d[k] = term(ca, a.d[k]);
  } else if (b.active) {
    for (int k = 0; k < n; ++k) out.d[k] = term(cb, b.d[k]);
  }
  out.active = a.active || b.active;
}

// out's gradient := c * a's. out may be a.
inline void chainGradient(Dual& out, const Dual& a, Real c, int n) {
  if (a.active)
    for (int k = 0; k < n; ++k) out.d[k] = term(c, a.d[k]);
  out.active = a.active;
}

// The entry pushed for x (kind 0), constant `slot` (1) or a number (2).
inline void loadOperand(Dual& out, int kind, const Step& s, const Problem& p,
                        const GradientVariables& v, Real x) {
  out.active = false;
  if (kind == 0) {
    out.value = x;
  } else if (kind == 1) {
    out.value = p.constants[s.slot].value;
    const int index = v.indexOfSlot[s.slot] - 1;
    if (index >= 0) {
      for (int k = 0; k < v.count; ++k) out.d[k] = 0;
      out.d[index] = 1;
      out.active = true;
    }
  } else {
    out.value = s.value;
  }
}

// The factors of d(a^b) = ca da + cb db for the power as the evaluator computes it: 0 for a = 0
// whatever b is (so nothing moves it along b, and along a only when b >= 1), otherwise
// e^(ln|a| b) with its sign, whose derivatives are r b / a and r ln|a|.
inline void powerFactors(Real a, Real logOfA, Real b, Real r, Real& ca, Real& cb) {
  if (a == 0) {
    ca = b > 1 ? 0 : b == 1 ? 1 : INFINITE;
    cb = 0;
    return;
  }
  ca = r * b / a;
  cb = r * logOfA;
}

// a LETTER b into out (which may be a or b); false when the operation fails.
bool binary(char letter, const Dual& a, const Dual& b, Dual& out, int n) {
  ops::Outcome o{};
  Real ca = 0, cb = 0;
  switch (letter) {
    case 'A':
      o = ops::add(a.value, b.value);
      ca = 1, cb = 1;
      break;
    case 'B':
      o = ops::subtract(a.value, b.value);
      ca = 1, cb = -1;
      break;
    case 'C':
      o = ops::multiply(a.value, b.value);
      ca = b.value, cb = a.value;
      break;
    case 'D':
      o = ops::divide(a.value, b.value);
      ca = 1 / b.value, cb = -o.value / b.value;  // d(a/b) = (da - r db) / b
      break;
    default: {
      const Real logOfA = a.value == 0 ? 0 : std::log(std::fabs(a.value));
      o = ops::powerByLogarithm(a.value, logOfA, b.value);
      powerFactors(a.value, logOfA, b.value, o.value, ca, cb);
      break;
    }
  }
  if (o.failed) return false;
  if (a.active || b.active) combineGradients(out, a, ca, b, cb, n);
  out.active = a.active || b.active;
  out.value = o.value;
  return true;
}

// 1 / sqrt((1 - a)(1 + a)): the factored form keeps its digits near |a| = 1.
inline Real inverseRootOfOneMinusSquare(Real a) { return 1 / std::sqrt((1 - a) * (1 + a)); }

// The derivative of function step `op` at argument a, where its result is r.
Real unaryDerivative(StepOp op, Real a, Real r) {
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
ops::Outcome unaryOutcome(StepOp op, Real a) {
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

}  // namespace

GradientVariables gradientVariables(const int* slots, int count) {
  GradientVariables v;
  v.count = count;
  for (int k = 0; k < count; ++k) {
    v.slot[static_cast<std::size_t>(k)] = slots[k];
    v.indexOfSlot[static_cast<std::size_t>(slots[k])] = static_cast<std::int8_t>(k + 1);
  }
  return v;
}

Real evaluateGradient(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                      Real x, Gradient& gradient, EvalError& err) {
  err.clear();
  gradient.fill(0);
  const int n = v.count;
  // prepareFunction has checked every depth: a step that would leave the stack is a StackError.
  Dual stack[EVAL_STACK_SIZE];
  int depth = 0;
  const Real logOfX = f.powersOfVariable ? std::log(std::fabs(x)) : 0;
  for (int i = 0;; ++i) {
    const Step& s = f.steps[static_cast<std::size_t>(i)];
    const auto op = static_cast<int>(s.op);
    bool ok = true;
    if (s.op <= StepOp::PushNumber) {
      loadOperand(stack[depth++], op - static_cast<int>(StepOp::PushVariable), s, p, v, x);
    } else if (s.op == StepOp::PushVariablePowerNumber ||
               s.op == StepOp::PushVariablePowerConstant) {
      Dual exponent;
      loadOperand(exponent, s.op == StepOp::PushVariablePowerNumber ? 2 : 1, s, p, v, x);
      const ops::Outcome o = ops::powerByLogarithm(x, logOfX, exponent.value);
      ok = !o.failed;
      if (ok) {
        Dual& top = stack[depth++];
        Real ca, cb;
        powerFactors(x, logOfX, exponent.value, o.value, ca, cb);
        chainGradient(top, exponent, cb, n);
        top.value = o.value;
      }
    } else if (s.op >= StepOp::Add && s.op <= StepOp::Power) {
      Dual& a = stack[depth - 2];
      ok = binary(static_cast<char>('A' + op - static_cast<int>(StepOp::Add)), a, stack[depth - 1],
                  a, n);
      --depth;
    } else if (s.op >= StepOp::AddVariable && s.op <= StepOp::PowerNumber) {
      const int index = op - static_cast<int>(StepOp::AddVariable);
      Dual b;
      loadOperand(b, index / 5, s, p, v, x);
      Dual& top = stack[depth - 1];
      ok = binary(static_cast<char>('A' + index % 5), top, b, top, n);
    } else if (s.op >= StepOp::VariableSubtract && s.op <= StepOp::NumberPower) {
      const int index = op - static_cast<int>(StepOp::VariableSubtract);
      Dual a;
      loadOperand(a, index / 3, s, p, v, x);
      Dual& top = stack[depth - 1];
      ok = binary("BDE"[index % 3], a, top, top, n);
    } else if (s.op >= StepOp::Negate && s.op <= StepOp::Atanh) {
      Dual& top = stack[depth - 1];
      const ops::Outcome o = unaryOutcome(s.op, top.value);
      ok = !o.failed;
      if (ok) {
        chainGradient(top, top, unaryDerivative(s.op, top.value, o.value), n);
        top.value = o.value;
      }
    } else if (s.op == StepOp::Finish) {
      const Dual& result = stack[0];
      if (result.active)
        for (int k = 0; k < n; ++k) gradient[static_cast<std::size_t>(k)] = result.d[k];
      return result.value;
    } else {
      ok = false;  // StackError: the evaluator reaches the same place and ends the program
    }
    if (!ok) {
      // The evaluator fails at this very step, with its error text.
      gradient.fill(0);
      return evaluatePrepared(f, p, x, err);
    }
  }
}

int residualJacobian(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                     const DataPair* rows, int n, Residuals kind, Real* residual, Real* jacobian,
                     int ld, EvalError& err) {
  Gradient g;
  for (int i = 0; i < n; ++i) {
    const Real value = evaluateGradient(f, p, v, rows[i].x, g, err);
    if (!err.empty()) return i;
    const Real y = rows[i].y;
    Real r = value - y;
    const bool relative = kind == Residuals::Relative && y != 0;
    if (relative) r = r / y;
    residual[i] = r;
    for (int k = 0; k < v.count; ++k)
      jacobian[k * ld + i] =
          relative ? g[static_cast<std::size_t>(k)] / y : g[static_cast<std::size_t>(k)];
  }
  return n;
}

}  // namespace vexa::fit
