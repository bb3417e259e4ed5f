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

constexpr Real kInfinite = std::numeric_limits<Real>::infinity();

// A stack entry. d holds the gradient only when active.
struct Dual {
  Real value;
  bool active;
  Real d[MAX_FIT_VARIABLES];
};

// An operand that takes no stack entry (x, a constant or a number): its value and, for a
// constant of the gradient, its variable (whose derivative is 1), else -1.
struct Operand {
  Real value;
  int variable;
};

// The operand steps follow the order of their push steps (x, constant, number), five operators
// each to the right and three to the left; the decoding in evaluateGradient relies on it.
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

// An operand carries a gradient (a unit vector) when it is one of the fitted constants.
inline bool isActive(const Operand& a) { return a.variable >= 0; }

// out.d := c * a's gradient (out not yet active). out may be a.
inline void scaled(Dual& out, const Dual& a, Real c, int n) {
  for (int k = 0; k < n; ++k) out.d[k] = term(c, a.d[k]);
}
inline void scaled(Dual& out, const Operand& a, Real c, int n) {
  for (int k = 0; k < n; ++k) out.d[k] = 0;
  out.d[a.variable] = c;
}
// out.d += c * the operand's unit vector (out active).
inline void addScaled(Dual& out, const Operand& a, Real c) { out.d[a.variable] += c; }

// out's gradient := cd * d's + co * o's, for a stack entry d (which out may be) and an operand o.
inline void combineWithOperand(Dual& out, const Dual& d, Real cd, const Operand& o, Real co,
                               int n) {
  if (d.active) {
    scaled(out, d, cd, n);  // d's entries first, in case out is d
    if (isActive(o)) addScaled(out, o, co);
  } else if (isActive(o)) {
    scaled(out, o, co, n);
  }
  out.active = d.active || isActive(o);
}

// out's gradient := ca * a's + cb * b's, over the active operands only; a and b are each a
// stack entry or an operand, and out may be either stack entry.
inline void combineGradients(Dual& out, const Dual& a, Real ca, const Dual& b, Real cb, int n) {
  if (a.active && b.active) {
    for (int k = 0; k < n; ++k) out.d[k] = term(ca, a.d[k]) + term(cb, b.d[k]);
  } else if (a.active) {
    scaled(out, a, ca, n);
  } else if (b.active) {
    scaled(out, b, cb, n);
  }
  out.active = a.active || b.active;
}
inline void combineGradients(Dual& out, const Dual& a, Real ca, const Operand& b, Real cb, int n) {
  combineWithOperand(out, a, ca, b, cb, n);
}
inline void combineGradients(Dual& out, const Operand& a, Real ca, const Dual& b, Real cb, int n) {
  combineWithOperand(out, b, cb, a, ca, n);
}

// out's gradient := c * a's. out may be a.
inline void chainGradient(Dual& out, const Dual& a, Real c, int n) {
  if (a.active) scaled(out, a, c, n);
  out.active = a.active;
}

// The operand of a step: x (kind 0), its constant (1) or its number (2).
inline Operand operandOf(int kind, const Step& s, const Problem& p, const GradientVariables& v,
                         Real x) {
  if (kind == 0) return {x, -1};
  if (kind == 1) return {p.constants[s.slot].value, v.indexOfSlot[s.slot] - 1};
  return {s.value, -1};
}

// The factors of d(a^b) = ca da + cb db for the power as the evaluator computes it: 0 for a = 0
// whatever b is (so nothing moves it along b, and along a only when b >= 1), otherwise
// e^(ln|a| b) with its sign, whose derivatives are r b / a and r ln|a|.
inline void powerFactors(Real a, Real logOfA, Real b, Real r, Real& ca, Real& cb) {
  if (a == 0) {
    ca = b > 1 ? 0 : b == 1 ? 1 : kInfinite;
    cb = 0;
    return;
  }
  ca = r * b / a;
  cb = r * logOfA;
}

// a LETTER b into out (which may be a or b); false when the operation fails. The value is the
// evaluator's: the operation of fit/operations.h on the same operands in the same order.
template <char LETTER, class A, class B>
inline bool binary(const A& a, const B& b, Dual& out, int n) {
  ops::Outcome o;
  Real ca, cb;
  if constexpr (LETTER == 'A') {
    o = ops::add(a.value, b.value);
    ca = 1, cb = 1;
  } else if constexpr (LETTER == 'B') {
    o = ops::subtract(a.value, b.value);
    ca = 1, cb = -1;
  } else if constexpr (LETTER == 'C') {
    o = ops::multiply(a.value, b.value);
    ca = b.value, cb = a.value;
  } else if constexpr (LETTER == 'D') {
    o = ops::divide(a.value, b.value);
    ca = 1 / b.value, cb = -o.value / b.value;  // d(a/b) = (da - r db) / b
  } else {
    const Real logOfA = a.value == 0 ? 0 : std::log(std::fabs(a.value));
    o = ops::powerByLogarithm(a.value, logOfA, b.value);
    powerFactors(a.value, logOfA, b.value, o.value, ca, cb);
  }
  if (o.failed) [[unlikely]]
    return false;
  combineGradients(out, a, ca, b, cb, n);
  out.value = o.value;
  return true;
}

// The binary operator with letter index `letter` (0 for +, ... 4 for ^) on a and b.
template <class A, class B>
inline bool binaryOf(int letter, const A& a, const B& b, Dual& out, int n) {
  switch (letter) {
    case 0: return binary<'A'>(a, b, out, n);
    case 1: return binary<'B'>(a, b, out, n);
    case 2: return binary<'C'>(a, b, out, n);
    case 3: return binary<'D'>(a, b, out, n);
    default: return binary<'E'>(a, b, out, n);
  }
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
  // Slots beyond the table, and variables beyond the tenth, are left out.
  for (int k = 0; k < count && v.count < MAX_FIT_VARIABLES; ++k) {
    if (slots[k] < 0 || slots[k] > MAX_CONSTANTS + 1) continue;
    v.slot[static_cast<std::size_t>(v.count)] = slots[k];
    v.indexOfSlot[static_cast<std::size_t>(slots[k])] = static_cast<std::int8_t>(++v.count);
  }
  return v;
}

Real evaluateGradient(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                      Real x, Gradient& gradient, EvalError& err) {
  err.clear();
  gradient.fill(0);
  const int n = v.count;
  // prepareFunction has checked every depth: a step that would leave the stack is a StackError.
  Dual stack[kEvalStackSize];
  int depth = 0;
  const Real logOfX = f.powersOfVariable ? std::log(std::fabs(x)) : 0;
  for (int i = 0;; ++i) {
    const Step& s = f.steps[static_cast<std::size_t>(i)];
    const auto op = static_cast<int>(s.op);
    bool ok = true;
    if (s.op <= StepOp::PushNumber) {
      const Operand a = operandOf(op - static_cast<int>(StepOp::PushVariable), s, p, v, x);
      Dual& top = stack[depth++];
      top.value = a.value;
      top.active = a.variable >= 0;
      if (top.active) scaled(top, a, 1, n);
    } else if (s.op == StepOp::PushVariablePowerNumber ||
               s.op == StepOp::PushVariablePowerConstant) {
      const Operand b = operandOf(s.op == StepOp::PushVariablePowerNumber ? 2 : 1, s, p, v, x);
      const ops::Outcome o = ops::powerByLogarithm(x, logOfX, b.value);
      ok = !o.failed;
      if (ok) {
        Dual& top = stack[depth++];
        Real ca, cb;
        powerFactors(x, logOfX, b.value, o.value, ca, cb);
        top.active = b.variable >= 0;
        if (top.active) scaled(top, b, cb, n);
        top.value = o.value;
      }
    } else if (s.op >= StepOp::Add && s.op <= StepOp::Power) {
      Dual& a = stack[depth - 2];
      ok = binaryOf(op - static_cast<int>(StepOp::Add), a, stack[depth - 1], a, n);
      --depth;
    } else if (s.op >= StepOp::AddVariable && s.op <= StepOp::PowerNumber) {
      const int index = op - static_cast<int>(StepOp::AddVariable);
      Dual& top = stack[depth - 1];
      ok = binaryOf(index % 5, top, operandOf(index / 5, s, p, v, x), top, n);
    } else if (s.op >= StepOp::VariableSubtract && s.op <= StepOp::NumberPower) {
      // The operators whose operands cannot change places: - / ^.
      constexpr int kLetters[3] = {1, 3, 4};
      const int index = op - static_cast<int>(StepOp::VariableSubtract);
      Dual& top = stack[depth - 1];
      ok = binaryOf(kLetters[index % 3], operandOf(index / 3, s, p, v, x), top, top, n);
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
                     int ld, EvalError& err, const Real* sigma) {
  Gradient g;
  for (int i = 0; i < n; ++i) {
    const Real value = evaluateGradient(f, p, v, rows[i].x, g, err);
    if (!err.empty()) return i;
    const Real y = rows[i].y;
    const bool relative = dividesBy(y, kind);
    residual[i] = fit::residual(value, y, kind);
    for (int k = 0; k < v.count; ++k)
      jacobian[k * ld + i] =
          relative ? g[static_cast<std::size_t>(k)] / y : g[static_cast<std::size_t>(k)];
    if (sigma == nullptr) continue;
    residual[i] = fit::residual(value, y, kind, sigma[i]);
    for (int k = 0; k < v.count; ++k) jacobian[k * ld + i] /= sigma[i];
  }
  return n;
}

}  // namespace vexa::fit
