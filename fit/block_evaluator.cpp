// The block evaluator. Each stack entry of a block is either one value for every row (a
// constant, a number, or what the steps make of those alone) or an array of kEvalBlockRows
// values, one per row; x itself is read where it stands. Each step runs the arithmetic of
// fit/operations.h: the very functions the row evaluator calls, once for an entry that is the
// same in every row and once per row otherwise (two rows at a time for + - * / and negation).
// A failing operation only notes that some row of the block failed; the block is then
// evaluated again row by row, which finds the first failing row and its text.
#include "fit/block_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fit/operations.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;
using Unary = ops::Outcome (*)(Real);
using Reals = ops::paired::Reals;
using Words = ops::paired::Words;

constexpr int kRows = kEvalBlockRows;
constexpr int kPair = 2;
static_assert(kRows % kPair == 0);

// A block of n rows is worked on in `lanes` = n rounded up to pairs; a last odd lane repeats
// the last row, so it fails only where that row fails.
using Lanes = Real[kRows];

// A stack entry: the values of its rows, or (rows == nullptr) one value for every row.
struct Entry {
  const Real* rows;
  Real value;
};

// The working memory of a block: the entries and, for entry k, its own rows.
struct Block {
  Entry entries[kEvalStackSize];
  Lanes rows[kEvalStackSize];
};
thread_local Block workspace;

Reals load(const Real* p) {
  Reals r;
  std::memcpy(&r, p, sizeof r);
  return r;
}
void store(Real* p, Reals r) { std::memcpy(p, &r, sizeof r); }

// Operand views for the row loops: one value per row, or one value for every row.
struct Rows {
  const Real* values;
  Real operator[](int i) const { return values[i]; }
  Reals pair(int i) const { return load(values + i); }
};
struct Same {
  Real value;
  Real operator[](int) const { return value; }
  Reals pair(int) const { return Reals{value, value}; }
};

// The binary operations, each with its one-row form and, where it has one, its paired form.
struct Add {
  static constexpr auto row = ops::add;
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::add;
};
struct Subtract {
  static constexpr auto row = ops::subtract;
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::subtract;
};
struct Multiply {
  static constexpr auto row = ops::multiply;
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::multiply;
};
struct Divide {
  static constexpr auto row = ops::divide;
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::divide;
};
struct Power {
  static constexpr auto row = ops::power;
  static constexpr bool paired = false;
};

// ---- One step over the lanes of a block; each returns whether some row failed ----

// out[i] = a[i] OP b[i]; out may be one of the operands' arrays.
template <class OP, class Left, class Right>
bool eachRow(Real* out, Left a, Right b, int lanes) {
  if constexpr (OP::paired) {
    Words failed = {0, 0};
    for (int i = 0; i < lanes; i += kPair) store(out + i, OP::pair(a.pair(i), b.pair(i), failed));
    return (failed[0] | failed[1]) < 0;
  } else {
    bool failed = false;
    for (int i = 0; i < lanes; ++i) {
      const ops::Outcome o = OP::row(a[i], b[i]);
      out[i] = o.value;
      failed |= o.failed;
    }
    return failed;
  }
}

// Entry k becomes a OP b: once when both are the same in every row, else row by row into the
// entry's own rows.
template <class OP>
bool binary(int k, Entry a, Entry b, int lanes) {
  Entry& result = workspace.entries[k];
  if (a.rows == nullptr && b.rows == nullptr) {
    const ops::Outcome o = OP::row(a.value, b.value);
    result = {nullptr, o.value};
    return o.failed;
  }
  Real* out = workspace.rows[k];
  bool failed;
  if (a.rows == nullptr)
    failed = eachRow<OP>(out, Same{a.value}, Rows{b.rows}, lanes);
  else if (b.rows == nullptr)
    failed = eachRow<OP>(out, Rows{a.rows}, Same{b.value}, lanes);
  else
    failed = eachRow<OP>(out, Rows{a.rows}, Rows{b.rows}, lanes);
  result = {out, 0};
  return failed;
}

// Entry k becomes OP(entry k).
template <Unary OP>
bool unary(int k, int lanes) {
  Entry& e = workspace.entries[k];
  if (e.rows == nullptr) {
    const ops::Outcome o = OP(e.value);
    e.value = o.value;
    return o.failed;
  }
  Real* out = workspace.rows[k];
  bool failed = false;
  for (int i = 0; i < lanes; ++i) {
    const ops::Outcome o = OP(e.rows[i]);
    out[i] = o.value;
    failed |= o.failed;
  }
  e.rows = out;
  return failed;
}

void negate(int k, int lanes) {
  Entry& e = workspace.entries[k];
  if (e.rows == nullptr) {
    e.value = ops::negate(e.value);
    return;
  }
  Real* out = workspace.rows[k];
  for (int i = 0; i < lanes; i += kPair) store(out + i, ops::paired::negate(load(e.rows + i)));
  e.rows = out;
}

// out[i] = x[i] ^ b[i], with logOfX[i] = ln|x[i]| worked out once for the block.
template <class Exponent>
bool powersEachRow(Real* out, const Real* x, const Real* logOfX, Exponent b, int lanes) {
  bool failed = false;
  for (int i = 0; i < lanes; ++i) {
    const ops::Outcome o = ops::powerByLogarithm(x[i], logOfX[i], b[i]);
    out[i] = o.value;
    failed |= o.failed;
  }
  return failed;
}

// Entry k becomes x ^ b.
bool powersOfVariable(int k, const Real* x, const Real* logOfX, Entry b, int lanes) {
  Real* out = workspace.rows[k];
  const bool failed = b.rows == nullptr ? powersEachRow(out, x, logOfX, Same{b.value}, lanes)
                                        : powersEachRow(out, x, logOfX, Rows{b.rows}, lanes);
  workspace.entries[k] = {out, 0};
  return failed;
}

// Runs f over rows x[0 .. n-1], 0 < n <= ROWS, into y. False, with y untouched, as soon as some
// row fails (or the code is malformed there): the caller then evaluates the rows one by one.
bool runBlock(const PreparedFunction& f, const Constant* constants, const Real* rowX, Real* y,
              int n) {
  const int lanes = (n + kPair - 1) / kPair * kPair;
  Real x[kRows];
  std::copy_n(rowX, n, x);
  std::fill(x + n, x + lanes, rowX[n - 1]);
  Real logOfX[kRows];
  if (f.powersOfVariable)
    for (int i = 0; i < lanes; ++i) logOfX[i] = std::log(std::fabs(x[i]));
  Entry* entries = workspace.entries;
  int d = 0;  // entries in use; the top entry is entries[d - 1]
  for (const Step* s = f.steps.data();; ++s) {
    // The operands of binary steps: the entries below and at the top, x, the constant, the
    // number.
    const Entry below = entries[d > 1 ? d - 2 : 0], top = entries[d > 0 ? d - 1 : 0];
    const Entry X{x, 0}, C{nullptr, constants[s->slot].value}, V{nullptr, s->value};
    bool failed = false;
    // clang-format off: one step a line reads best.
    switch (s->op) {
      case StepOp::PushVariable: entries[d++] = X; break;
      case StepOp::PushConstant: entries[d++] = C; break;
      case StepOp::PushNumber: entries[d++] = V; break;
      case StepOp::PushVariablePowerNumber:
        failed = powersOfVariable(d++, x, logOfX, V, lanes);
        break;
      case StepOp::PushVariablePowerConstant:
        failed = powersOfVariable(d++, x, logOfX, C, lanes);
        break;

      // Two entries become one, where the left operand was.
      case StepOp::Add: failed = binary<Add>(d - 2, below, top, lanes), --d; break;
      case StepOp::Subtract: failed = binary<Subtract>(d - 2, below, top, lanes), --d; break;
      case StepOp::Multiply: failed = binary<Multiply>(d - 2, below, top, lanes), --d; break;
      case StepOp::Divide: failed = binary<Divide>(d - 2, below, top, lanes), --d; break;
      case StepOp::Power: failed = binary<Power>(d - 2, below, top, lanes), --d; break;

      // The top entry and an operand that takes no entry.
      case StepOp::AddVariable: failed = binary<Add>(d - 1, top, X, lanes); break;
      case StepOp::SubtractVariable: failed = binary<Subtract>(d - 1, top, X, lanes); break;
      case StepOp::MultiplyVariable: failed = binary<Multiply>(d - 1, top, X, lanes); break;
      case StepOp::DivideVariable: failed = binary<Divide>(d - 1, top, X, lanes); break;
      case StepOp::PowerVariable: failed = binary<Power>(d - 1, top, X, lanes); break;
      case StepOp::AddConstant: failed = binary<Add>(d - 1, top, C, lanes); break;
      case StepOp::SubtractConstant: failed = binary<Subtract>(d - 1, top, C, lanes); break;
      case StepOp::MultiplyConstant: failed = binary<Multiply>(d - 1, top, C, lanes); break;
      case StepOp::DivideConstant: failed = binary<Divide>(d - 1, top, C, lanes); break;
      case StepOp::PowerConstant: failed = binary<Power>(d - 1, top, C, lanes); break;
      case StepOp::AddNumber: failed = binary<Add>(d - 1, top, V, lanes); break;
      case StepOp::SubtractNumber: failed = binary<Subtract>(d - 1, top, V, lanes); break;
      case StepOp::MultiplyNumber: failed = binary<Multiply>(d - 1, top, V, lanes); break;
      case StepOp::DivideNumber: failed = binary<Divide>(d - 1, top, V, lanes); break;
      case StepOp::PowerNumber: failed = binary<Power>(d - 1, top, V, lanes); break;
      case StepOp::VariableSubtract: failed = binary<Subtract>(d - 1, X, top, lanes); break;
      case StepOp::VariableDivide: failed = binary<Divide>(d - 1, X, top, lanes); break;
      case StepOp::VariablePower: failed = powersOfVariable(d - 1, x, logOfX, top, lanes); break;
      case StepOp::ConstantSubtract: failed = binary<Subtract>(d - 1, C, top, lanes); break;
      case StepOp::ConstantDivide: failed = binary<Divide>(d - 1, C, top, lanes); break;
      case StepOp::ConstantPower: failed = binary<Power>(d - 1, C, top, lanes); break;
      case StepOp::NumberSubtract: failed = binary<Subtract>(d - 1, V, top, lanes); break;
      case StepOp::NumberDivide: failed = binary<Divide>(d - 1, V, top, lanes); break;
      case StepOp::NumberPower: failed = binary<Power>(d - 1, V, top, lanes); break;

      case StepOp::Negate: negate(d - 1, lanes); break;
      case StepOp::Sqrt: failed = unary<ops::squareRoot>(d - 1, lanes); break;
      case StepOp::Ln: failed = unary<ops::naturalLog>(d - 1, lanes); break;
      case StepOp::Log: failed = unary<ops::decimalLog>(d - 1, lanes); break;
      case StepOp::Exp: failed = unary<ops::exponential>(d - 1, lanes); break;
      case StepOp::Sin: failed = unary<ops::sine>(d - 1, lanes); break;
      case StepOp::Cos: failed = unary<ops::cosine>(d - 1, lanes); break;
      case StepOp::Tan: failed = unary<ops::tangent>(d - 1, lanes); break;
      case StepOp::Asin: failed = unary<ops::arcSine>(d - 1, lanes); break;
      case StepOp::Acos: failed = unary<ops::arcCosine>(d - 1, lanes); break;
      case StepOp::Atan: failed = unary<ops::arcTangent>(d - 1, lanes); break;
      case StepOp::Sinh: failed = unary<ops::hyperbolicSine>(d - 1, lanes); break;
      case StepOp::Cosh: failed = unary<ops::hyperbolicCosine>(d - 1, lanes); break;
      case StepOp::Tanh: failed = unary<ops::hyperbolicTangent>(d - 1, lanes); break;
      case StepOp::Asinh: failed = unary<ops::inverseHyperbolicSine>(d - 1, lanes); break;
      case StepOp::Acosh: failed = unary<ops::inverseHyperbolicCosine>(d - 1, lanes); break;
      case StepOp::Atanh: failed = unary<ops::inverseHyperbolicTangent>(d - 1, lanes); break;

      case StepOp::StackError: return false;  // the rows one by one reach it as they should
      case StepOp::Finish:
        if (d != 1) return false;
        if (entries[0].rows == nullptr)
          std::fill_n(y, n, entries[0].value);
        else
          std::copy_n(entries[0].rows, n, y);
        return true;
    }
    // clang-format on
    if (failed) return false;
  }
}

// The fit objective's share of one row.
Real squaredResidual(Real value, Real y, Residuals kind) {
  const Real r = residual(value, y, kind);
  return r * r;
}
Real squaredResidual(Real value, Real y, Residuals kind, const Real* sigma, int i) {
  const Real r = sigma == nullptr ? residual(value, y, kind) : residual(value, y, kind, sigma[i]);
  return r * r;
}

}  // namespace

int evaluateRows(const PreparedFunction& f, const Problem& p, const Real* x, Real* y, int n,
                 EvalError& err) {
  err.clear();
  for (int start = 0; start < n; start += kRows) {
    const int rows = std::min(kRows, n - start);
    if (runBlock(f, p.constants.data(), x + start, y + start, rows)) continue;
    for (int i = start; i < start + rows; ++i) {
      y[i] = evaluatePrepared(f, p, x[i], err);
      if (!err.empty()) return i;
    }
  }
  return n;
}

int evaluateRows(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                 EvalError& err) {
  return evaluateRows(preparedFunction(program), p, x, y, n, err);
}

void evaluateEveryRow(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                      std::vector<RowFailure>& failures) {
  failures.clear();
  const PreparedFunction& f = preparedFunction(program);
  EvalError err;
  for (int start = 0; start < n;) {
    const int failed = start + evaluateRows(f, p, x + start, y + start, n - start, err);
    if (failed == n) break;
    failures.push_back({failed, err});
    start = failed + 1;
  }
}

Real sumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma) {
  err.clear();
  Real sum = 0;
  Real x[kRows];
  Real squares[kRows];
  for (int start = 0; start < n; start += kRows) {
    const int count = std::min(kRows, n - start);
    const DataPair* pairs = rows + start;
    const Real* sigmas = sigma == nullptr ? nullptr : sigma + start;
    for (int i = 0; i < count; ++i) x[i] = pairs[i].x;
    if (runBlock(f, p.constants.data(), x, squares, count)) {
      if (sigmas == nullptr)
        for (int i = 0; i < count; ++i) squares[i] = squaredResidual(squares[i], pairs[i].y, kind);
      else
        for (int i = 0; i < count; ++i)
          squares[i] = squaredResidual(squares[i], pairs[i].y, kind, sigmas, i);
      // Added in row order, as the loop over the rows adds them.
      for (int i = 0; i < count; ++i) sum = sum + squares[i];
      continue;
    }
    for (int i = 0; i < count; ++i) {
      const Real value = evaluatePrepared(f, p, x[i], err);
      if (!err.empty()) return sum;
      sum = sum + squaredResidual(value, pairs[i].y, kind, sigmas, i);
    }
  }
  return sum;
}

Real sumOfSquares(const Problem& p, const Program& program, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma) {
  return sumOfSquares(preparedFunction(program), p, rows, n, kind, err, sigma);
}

}  // namespace vexa::fit
