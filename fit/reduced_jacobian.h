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

namespace vexa::fit {

// Fits of more rows than this take their derivatives a block of rows at a time: the polish runs
// MINPACK's lmstr and the uncertainties come from R. Fits of at most this many rows form J
// whole, as they always have.
constexpr int kWholeJacobianRows = MAX_DATA_PAIRS;

// Rows of J worked out together.
constexpr int kJacobianChunkRows = 256;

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

 private:
  std::vector<Real> block_;  // the rows being folded in: n columns and the residuals
};

// What jacobianInChunks hands on: rows first .. first + count - 1 of the m, their residuals
// (count) and derivatives (column k at jacobian[k * kJacobianChunkRows]). False stops the walk.
using JacobianChunk =
    std::function<bool(int first, int count, const Real* residual, const Real* jacobian)>;

// residualJacobian over rows[0 .. m-1] (with sigma[i] when given), kJacobianChunkRows rows at a
// time, each block handed to visit. Returns the first row whose evaluation fails (err holds
// its text), m when every row succeeded, or -1 when visit stopped the walk.
int jacobianInChunks(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                     const DataPair* rows, const Real* sigma, int m, Residuals kind,
                     const JacobianChunk& visit, EvalError& err);

}  // namespace vexa::fit
