// Forward-mode derivatives. Each stack entry holds its value, computed by the very operations of
// fit/operations.h that the evaluator runs, on the same operands in the same order, and its
// gradient over the chosen constants, computed beside it. An entry that depends on no chosen
// constant (x, a number, an unchosen constant and what comes of those alone) carries no gradient.
#include "fit/gradient.h"

#include <cmath>

#include "fit/derivative_rules.h"
#include "fit/reverse_jacobian.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;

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

// a OP b into out (which may be a or b) for the operator with letter index `letter` (0 for +,
// ... 4 for ^); false when the operation fails. The value is the evaluator's.
template <class A, class B>
inline bool binaryOf(int letter, const A& a, const B& b, Dual& out, int n) {
  Real ca, cb;
  const ops::Outcome o = rules::binaryOutcome(letter, a.value, b.value, ca, cb);
  if (o.failed) [[unlikely]]
    return false;
  combineGradients(out, a, ca, b, cb, n);
  out.value = o.value;
  return true;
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
        rules::powerFactors(x, logOfX, b.value, o.value, ca, cb);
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
      const ops::Outcome o = rules::unaryOutcome(s.op, top.value);
      ok = !o.failed;
      if (ok) {
        chainGradient(top, top, rules::unaryDerivative(s.op, top.value, o.value), n);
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
  const int done = reverseJacobian(f, p, v, rows, n, residual, jacobian, ld, err);
  for (int i = 0; i < done; ++i) {
    const Real y = rows[i].y;
    const Real value = residual[i];
    residual[i] =
        sigma == nullptr ? fit::residual(value, y, kind) : fit::residual(value, y, kind, sigma[i]);
  }
  // The derivatives of the plain residual of an unweighted fit are f's own.
  if (kind == Residuals::Absolute && sigma == nullptr) return done;
  for (int k = 0; k < v.count; ++k) {
    Real* d = jacobian + static_cast<std::ptrdiff_t>(k) * ld;
    for (int i = 0; i < done; ++i) {
      if (dividesBy(rows[i].y, kind)) d[i] /= rows[i].y;
      if (sigma != nullptr) d[i] /= sigma[i];
    }
  }
  return done;
}

}  // namespace vexa::fit
