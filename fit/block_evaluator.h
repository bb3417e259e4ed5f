// Evaluation over many rows: the decoded function run once for a whole block of x values, each
// step applied to every row of the block, so that the cost of stepping through the code is paid
// once per block instead of once per row. The results are those of evaluatePrepared row by row,
// bit for bit, and so are the failing row and its error text. No heap memory is taken.
#pragma once

#include <cstdint>
#include <vector>

#include "fit/evaluator.h"
#include "fit/problem.h"

namespace vexa::fit {

// Rows evaluated together; a block in which some row fails is evaluated again row by row.
constexpr int kEvalBlockRows = 64;

// + - * / take four rows an instruction where the processor has AVX2, two otherwise, with the
// same bits either way. wideRowsAvailable tells which; useWideRows(false) keeps to two from the
// next call on, for the tests of both.
bool wideRowsAvailable();
void useWideRows(bool use);

// f(x[i]) into y[i] for i = 0 .. n-1, in that order, with the constant values p holds now.
// Stops at the first row whose evaluation fails and returns its index: err holds that row's
// error text, y[index] is 0 and the rows after it are left as they were. Returns n, with err
// empty, when every row succeeds. y may be x itself (results in place). A caller that goes on
// past a failing row (a table, a curve with gaps) calls again from the row after it.
int evaluateRows(const PreparedFunction& f, const Problem& p, const Real* x, Real* y, int n,
                 EvalError& err);

// The same for a program, decoded as evaluateFunction decodes it (preparedFunction).
int evaluateRows(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                 EvalError& err);

// A row whose evaluation failed, with its error text.
struct RowFailure {
  int row;
  EvalError error;
};

// f(x[i]) into y[i] for every i = 0 .. n-1, going on past failing rows, for the callers that
// show every row (the evaluation table, the report's residuals): y of a failing row is 0 and
// the row is listed in `failures` (emptied first) in order, with its error text.
void evaluateEveryRow(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                      std::vector<RowFailure>& failures);

// How the fit objective measures a row's error r = f(x) - y.
enum class Residuals : std::uint8_t {
  Absolute,  // r as it is
  Relative,  // r / y, except where y is 0
};

// Whether a row's error is divided by its data value y.
inline bool dividesBy(Real y, Residuals kind) { return kind == Residuals::Relative && y != 0; }
// The error of a row whose function value is value and whose data value is y.
inline Real residual(Real value, Real y, Residuals kind) {
  const Real r = value - y;
  return dividesBy(y, kind) ? r / y : r;
}
// The same for a row whose y has the standard deviation sigma: that error over sigma, so that a
// sum of squares of such residuals is the chi-square of the fit.
inline Real residual(Real value, Real y, Residuals kind, Real sigma) {
  return residual(value, y, kind) / sigma;
}

// The fit objective over rows[0 .. n-1]: S = 0, then for each row in turn S = S + r * r, with
// r as `kind` says, over sigma[i] when sigma is given (one per row). The same bits as that loop
// written with evaluatePrepared. Stops at the first row whose evaluation fails: err holds its
// error text and the result is the sum of the rows before it. err is empty when every row
// succeeded.
Real sumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma = nullptr);

// The same for a program, decoded as evaluateFunction decodes it (preparedFunction).
Real sumOfSquares(const Problem& p, const Program& program, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma = nullptr);

}  // namespace vexa::fit
