// The singular value decomposition of a fit's derivative matrix J (m rows, one column per
// constant) with its columns first scaled to length 1: J D^-1 = U S V^T, D the column lengths.
// The scaling makes the singular values measure how the constants interplay, not their units.
// The uncertainties take (J^T J)^-1 = D^-1 V S^-2 V^T D^-1 from it, the polish its Gauss-Newton
// steps; J^T J itself is never formed, so nothing is lost to squaring its condition.
#pragma once

#include <array>
#include <vector>

#include "fit/problem.h"

namespace vexa::fit {

using SmallMatrix = std::array<std::array<Real, MAX_FIT_VARIABLES>, MAX_FIT_VARIABLES>;

struct ScaledSvd {
  int m = 0;
  int n = 0;
  // The rows of J the rank is judged by: m, or J's rows when the matrix decomposed is the
  // triangle R of J's QR decomposition (fit/reduced_jacobian.h).
  int rows = 0;
  std::array<Real, MAX_FIT_VARIABLES> length{};  // D: the length of each column of J
  std::array<Real, MAX_FIT_VARIABLES> sigma{};   // the singular values of J D^-1
  SmallMatrix v{};                               // v[k]: the k-th right singular vector
  // Column k (n reals at k * n) is sigma[k] times the k-th left singular vector, in the
  // coordinates of Q^T: those of R when J D^-1 = Q R was reduced first (m > n), J's own else.
  std::vector<Real> us;
  // Below the diagonal of each column (m reals at k * m) the Householder vector of Q's k-th
  // reflector, with its factor in tau; empty when there was no reduction.
  std::vector<Real> reflectors;
  std::array<Real, MAX_FIT_VARIABLES> tau{};
  bool zeroColumn = false;  // some column of J is 0: that constant does not move f at all

  // Largest over smallest singular value; infinite when a column is 0.
  Real ratio() const;
  // The smallest singular value is within rounding of the largest: the rank is short.
  bool rankDeficient() const;
};

// Decomposes J (column k at jacobian[k * ld], m rows, n <= MAX_FIT_VARIABLES columns, every
// entry finite) by one-sided Jacobi rotations; with more rows than columns, those of R after a
// Householder QR decomposition of J D^-1 (the rotations then work on n x n numbers, not m x n).
ScaledSvd scaledSvd(const Real* jacobian, int ld, int m, int n);

// The Newton step for half the sum of squares at the point J belongs to: the solution of
// (J^T J + curvature) step = -J^T residual, where curvature (symmetric, in the constants' own
// units) is the sum of each residual times its matrix of second derivatives, and residual has
// svd.m entries. A zero curvature gives the Gauss-Newton step. Needs a decomposition of full
// rank; false when the matrix is singular.
bool newtonStep(const ScaledSvd& svd, const Real* residual, const SmallMatrix& curvature,
                Real* step);

}  // namespace vexa::fit
