// The block evaluator. Each stack entry is an array of EVAL_BLOCK_ROWS values, one per row, and
// each step runs the arithmetic of fit/operations.h over all of them, the very functions the
// row evaluator calls. A failing operation only notes that some row of the block failed; the
// block is then evaluated again row by row, which finds the first failing row and its text.
#include "fit/block_evaluator.h"

#include <algorithm>

#include "fit/operations.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;
using Binary = ops::Outcome (*)(Real, Real);
using Unary = ops::Outcome (*)(Real);

constexpr int ROWS = EVAL_BLOCK_ROWS;

// The stack of a block: entry k holds the values of every row.
using Lanes = Real[ROWS];
thread_local Lanes blockStack[EVAL_STACK_SIZE];

// ---- One step over the n rows of a block; each returns whether some row failed ----

// Operands: one value per row, or one value for every row.
struct Rows {
  const Real* values;
  Real operator[](int i) const { return values[i]; }
};
struct Same {
  Real value;
  Real operator[](int) const { return value; }
};

// out[i] = a[i] OP b[i]; out is one of the operands' arrays.
template <Binary OP, class Left, class Right>
bool apply(Real* out, Left a, Right b, int n) {
  bool failed = false;
  for (int i = 0; i < n; ++i) {
    const ops::Outcome o = OP(a[i], b[i]);
    out[i] = o.value;
    failed |= o.failed;
  }
  return failed;
}

// t[i] = OP(t[i]): a function of the top entry.
template <Unary OP>
bool each(Real* t, int n) {
  bool failed = false;
  for (int i = 0; i < n; ++i) {
    const ops::Outcome o = OP(t[i]);
    t[i] = o.value;
    failed |= o.failed;
  }
  return failed;
}

void negateEach(Real* t, int n) {
  for (int i = 0; i < n; ++i) t[i] = ops::negate(t[i]);
}

// Runs f over rows x[0 .. n-1], n <= ROWS, into y. False, with y untouched, as soon as some row
// fails (or the code is malformed there): the caller then evaluates the rows one by one.
bool runBlock(const PreparedFunction& f, const Constant* constants, const Real* x, Real* y, int n) {
  Lanes* stack = blockStack;
  int depth = 0;  // entries in use; the top entry is stack[depth - 1]
  for (const Step* s = f.steps.data();; ++s) {
    Real* top = stack[depth > 0 ? depth - 1 : 0];
    Real* below = stack[depth > 1 ? depth - 2 : 0];
    const Real constant = constants[s->slot].value;
    // The operands of binary steps: below and top, the rows' x, the constant, the number.
    const Rows b{below}, t{top}, xs{x};
    const Same c{constant}, v{s->value};
    bool failed = false;
    // clang-format off: one step a line reads best.
    switch (s->op) {
      case StepOp::PushVariable: std::copy_n(x, n, stack[depth++]); break;
      case StepOp::PushConstant: std::fill_n(stack[depth++], n, constant); break;
      case StepOp::PushNumber: std::fill_n(stack[depth++], n, s->value); break;

      // Two entries become one, where the left operand was.
      case StepOp::Add: failed = apply<ops::add>(below, b, t, n), --depth; break;
      case StepOp::Subtract: failed = apply<ops::subtract>(below, b, t, n), --depth; break;
      case StepOp::Multiply: failed = apply<ops::multiply>(below, b, t, n), --depth; break;
      case StepOp::Divide: failed = apply<ops::divide>(below, b, t, n), --depth; break;
      case StepOp::Power: failed = apply<ops::power>(below, b, t, n), --depth; break;

      // The top entry and an operand that takes no entry.
      case StepOp::AddVariable: failed = apply<ops::add>(top, t, xs, n); break;
      case StepOp::SubtractVariable: failed = apply<ops::subtract>(top, t, xs, n); break;
      case StepOp::MultiplyVariable: failed = apply<ops::multiply>(top, t, xs, n); break;
      case StepOp::DivideVariable: failed = apply<ops::divide>(top, t, xs, n); break;
      case StepOp::PowerVariable: failed = apply<ops::power>(top, t, xs, n); break;
      case StepOp::AddConstant: failed = apply<ops::add>(top, t, c, n); break;
      case StepOp::SubtractConstant: failed = apply<ops::subtract>(top, t, c, n); break;
      case StepOp::MultiplyConstant: failed = apply<ops::multiply>(top, t, c, n); break;
      case StepOp::DivideConstant: failed = apply<ops::divide>(top, t, c, n); break;
      case StepOp::PowerConstant: failed = apply<ops::power>(top, t, c, n); break;
      case StepOp::AddNumber: failed = apply<ops::add>(top, t, v, n); break;
      case StepOp::SubtractNumber: failed = apply<ops::subtract>(top, t, v, n); break;
      case StepOp::MultiplyNumber: failed = apply<ops::multiply>(top, t, v, n); break;
      case StepOp::DivideNumber: failed = apply<ops::divide>(top, t, v, n); break;
      case StepOp::PowerNumber: failed = apply<ops::power>(top, t, v, n); break;
      case StepOp::VariableSubtract: failed = apply<ops::subtract>(top, xs, t, n); break;
      case StepOp::VariableDivide: failed = apply<ops::divide>(top, xs, t, n); break;
      case StepOp::VariablePower: failed = apply<ops::power>(top, xs, t, n); break;
      case StepOp::ConstantSubtract: failed = apply<ops::subtract>(top, c, t, n); break;
      case StepOp::ConstantDivide: failed = apply<ops::divide>(top, c, t, n); break;
      case StepOp::ConstantPower: failed = apply<ops::power>(top, c, t, n); break;
      case StepOp::NumberSubtract: failed = apply<ops::subtract>(top, v, t, n); break;
      case StepOp::NumberDivide: failed = apply<ops::divide>(top, v, t, n); break;
      case StepOp::NumberPower: failed = apply<ops::power>(top, v, t, n); break;

      case StepOp::Negate: negateEach(top, n); break;
      case StepOp::Sqrt: failed = each<ops::squareRoot>(top, n); break;
      case StepOp::Ln: failed = each<ops::naturalLog>(top, n); break;
      case StepOp::Log: failed = each<ops::decimalLog>(top, n); break;
      case StepOp::Exp: failed = each<ops::exponential>(top, n); break;
      case StepOp::Sin: failed = each<ops::sine>(top, n); break;
      case StepOp::Cos: failed = each<ops::cosine>(top, n); break;
      case StepOp::Tan: failed = each<ops::tangent>(top, n); break;
      case StepOp::Asin: failed = each<ops::arcSine>(top, n); break;
      case StepOp::Acos: failed = each<ops::arcCosine>(top, n); break;
      case StepOp::Atan: failed = each<ops::arcTangent>(top, n); break;
      case StepOp::Sinh: failed = each<ops::hyperbolicSine>(top, n); break;
      case StepOp::Cosh: failed = each<ops::hyperbolicCosine>(top, n); break;
      case StepOp::Tanh: failed = each<ops::hyperbolicTangent>(top, n); break;
      case StepOp::Asinh: failed = each<ops::inverseHyperbolicSine>(top, n); break;
      case StepOp::Acosh: failed = each<ops::inverseHyperbolicCosine>(top, n); break;
      case StepOp::Atanh: failed = each<ops::inverseHyperbolicTangent>(top, n); break;

      case StepOp::StackError: return false;  // the rows one by one reach it as they should
      case StepOp::Finish:
        if (depth != 1) return false;
        std::copy_n(stack[0], n, y);
        return true;
    }
    // clang-format on
    if (failed) return false;
  }
}

// The fit objective's share of one row.
Real squaredResidual(Real value, Real y, Residuals kind) {
  Real r = value - y;
  if (kind == Residuals::Relative && y != 0) r = r / y;
  return r * r;
}

}  // namespace

int evaluateRows(const PreparedFunction& f, const Problem& p, const Real* x, Real* y, int n,
                 EvalError& err) {
  err.clear();
  for (int start = 0; start < n; start += ROWS) {
    const int rows = std::min(ROWS, n - start);
    if (runBlock(f, p.constants.data(), x + start, y + start, rows)) continue;
    for (int i = start; i < start + rows; ++i) {
      y[i] = evaluatePrepared(f, p, x[i], err);
      if (!err.empty()) return i;
    }
  }
  return n;
}

int evaluateRows(const Problem& p, const CompiledFunction& postfix, const Real* x, Real* y, int n,
                 EvalError& err) {
  return evaluateRows(preparedFunction(postfix), p, x, y, n, err);
}

Real sumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                  Residuals kind, EvalError& err) {
  err.clear();
  Real sum = 0;
  Real x[ROWS];
  Real squares[ROWS];
  for (int start = 0; start < n; start += ROWS) {
    const int count = std::min(ROWS, n - start);
    const DataPair* block = rows + start;
    for (int i = 0; i < count; ++i) x[i] = block[i].x;
    if (runBlock(f, p.constants.data(), x, squares, count)) {
      for (int i = 0; i < count; ++i) squares[i] = squaredResidual(squares[i], block[i].y, kind);
      // Added in row order, as the loop over the rows adds them.
      for (int i = 0; i < count; ++i) sum = sum + squares[i];
      continue;
    }
    for (int i = 0; i < count; ++i) {
      const Real value = evaluatePrepared(f, p, x[i], err);
      if (!err.empty()) return sum;
      sum = sum + squaredResidual(value, block[i].y, kind);
    }
  }
  return sum;
}

Real sumOfSquares(const Problem& p, const CompiledFunction& postfix, const DataPair* rows, int n,
                  Residuals kind, EvalError& err) {
  return sumOfSquares(preparedFunction(postfix), p, rows, n, kind, err);
}

}  // namespace vexa::fit
