// Givens rotations row by row, as MINPACK's lmstr folds its rows in: each new row is rotated
// against the diagonal of R until it is zero, and its residual goes through the same rotations
// into Q^T r.
#include "fit/reduced_jacobian.h"

#include <algorithm>
#include <cmath>

namespace vexa::fit {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

ReducedJacobian::ReducedJacobian(int count) : n(count), r(at(count) * at(count), 0) {}

void ReducedJacobian::addRow(const Real* row, int stride, Real residual) {
  std::array<Real, MAX_FIT_VARIABLES> w{};
  for (int k = 0; k < n; ++k) w[at(k)] = row[static_cast<std::ptrdiff_t>(k) * stride];
  Real b = residual;
  for (int k = 0; k < n; ++k) {
    if (w[at(k)] == 0) continue;
    Real& diagonal = r[at(k) * at(n) + at(k)];
    // The rotation that takes w[k] into the diagonal, without overflow in its squares.
    Real c, s;
    if (std::fabs(diagonal) < std::fabs(w[at(k)])) {
      const Real cotangent = diagonal / w[at(k)];
      s = 0.5 / std::sqrt(0.25 + 0.25 * cotangent * cotangent);
      c = s * cotangent;
    } else {
      const Real tangent = w[at(k)] / diagonal;
      c = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
      s = c * tangent;
    }
    diagonal = c * diagonal + s * w[at(k)];
    for (int j = k + 1; j < n; ++j) {
      Real& rkj = r[at(j) * at(n) + at(k)];
      const Real rotated = c * rkj + s * w[at(j)];
      w[at(j)] = -s * rkj + c * w[at(j)];
      rkj = rotated;
    }
    const Real rotated = c * qtr[at(k)] + s * b;
    b = -s * qtr[at(k)] + c * b;
    qtr[at(k)] = rotated;
  }
  ++rows;
}

int jacobianInChunks(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                     const DataPair* rows, const Real* sigma, int m, Residuals kind,
                     const JacobianChunk& visit, EvalError& err) {
  std::vector<Real> residual(kJacobianChunkRows),
      jacobian(at(kJacobianChunkRows) * at(std::max(v.count, 1)));
  for (int first = 0; first < m; first += kJacobianChunkRows) {
    const int count = std::min(kJacobianChunkRows, m - first);
    const int done =
        residualJacobian(f, p, v, rows + first, count, kind, residual.data(), jacobian.data(),
                         kJacobianChunkRows, err, sigma == nullptr ? nullptr : sigma + first);
    if (done < count) return first + done;
    if (!visit(first, count, residual.data(), jacobian.data())) return -1;
  }
  return m;
}

}  // namespace vexa::fit
