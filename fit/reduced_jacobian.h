// The derivatives of a fit of many rows without the matrix of them: the rows of J are taken a
// block at a time and folded by Householder reflections into the triangle R of J's QR
// decomposition, J = Q R, with Q^T r beside it. R has J's singular values and column lengths and
// R^T (Q^T r) is J^T r, so the decomposition of R serves the polish's steps and the uncertainties
// as that of J would, in n x n numbers however many rows there are.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/evaluator.h"
#include "fit/gradient.h"
#include "fit/problem.h"
#include "fit/row_threads.h"

namespace vexa::fit {

// Fits of more rows than this take their derivatives a block of rows at a time: the polish runs
// MINPACK's lmstr and the uncertainties come from R. Fits of at most this many rows form J
// whole, as they always have.
constexpr int kWholeJacobianRows = MAX_DATA_PAIRS;

// Rows of J worked out together.
constexpr int kJacobianChunkRows = 256;

// The sum of a[i] b[i] over count entries as four partial sums, of the entries i = 0, 1, 2 and 3
// mod 4, added at the end: each addition waits for the one before it in its sum, and four sums
// keep four going at once. The order is fixed, so a block's sum does not depend on the threads;
// for the sums of many rows only (those of at most kWholeJacobianRows keep their row order).
Real sumOfProducts(const Real* a, const Real* b, int count);

// R (n x n, upper triangle, column k at r[k * n]) and Q^T r (n entries) of the rows added.
struct ReducedJacobian {
  explicit ReducedJacobian(int n);
  // Adds `count` rows, their derivatives in columns of ld (column k at jacobian[k * ld]), with
  // their residuals.
  void addRows(const Real* jacobian, int ld, const Real* residual, int count);

  int n;
  int rows = 0;
  std::vector<Real> r;
  std::array<Real, MAX_FIT_VARIABLES> qtr{};
  // The squares of what the reflections leave of the residuals below R: |r|^2 - |Q^T r|^2, the
  // part of the residuals no change of the constants reaches, summed as it is left.
  Real restSquares = 0;

 private:
  std::vector<Real> block_;  // the rows being folded in: n columns and the residuals
};

// What foldRows hands on, on the thread of its chunk: rows first .. first + count - 1 of the m,
// their residuals (count) and derivatives (column k at jacobian[k * kJacobianChunkRows]), before
// they are folded in. False stops the fold.
using FoldVisit = std::function<bool(int chunk, int first, int count, const Real* residual,
                                     const Real* jacobian)>;

// residualJacobian over rows[0 .. m-1] (with sigma[i] when given) folded into `reduced` (made
// for v.count columns): a chunk of kChunkRows rows at a time (row_threads.h; on threads when
// given), each chunk's rows kJacobianChunkRows at a time handed to visit and folded into a
// triangle of the chunk's own, then the triangles folded into `reduced` in chunk order, so that
// the result does not depend on the threads. The blocks of one chunk come in order, those of
// different chunks at once. Returns m when every row succeeded; else, for the first chunk in
// order that did not, the first row whose evaluation fails there (err holds its text) or -1
// when visit stopped it (`reduced` is then not to be used).
int foldRows(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
             const DataPair* rows, const Real* sigma, int m, Residuals kind, RowThreads* threads,
             ReducedJacobian& reduced, const FoldVisit& visit, EvalError& err);

}  // namespace vexa::fit
