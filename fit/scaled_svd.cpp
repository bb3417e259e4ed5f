// One-sided Jacobi: the columns of J D^-1 are rotated in pairs until every pair is orthogonal to
// rounding; their lengths are then the singular values and the product of the rotations is V.
// It finds small singular values to high relative accuracy, which the condition test needs.
#include "fit/scaled_svd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vexa::fit {

namespace {

constexpr Real kEpsilon = std::numeric_limits<Real>::epsilon();
constexpr int kMaxSweeps = 60;  // the rotations converge quadratically: a handful of sweeps do

std::size_t at(int i) { return static_cast<std::size_t>(i); }

Real dot(const Real* a, const Real* b, int m) {
  Real sum = 0;
  for (int i = 0; i < m; ++i) sum += a[i] * b[i];
  return sum;
}

// a := c a - s b, b := s a + c b over m entries.
void rotate(Real* a, Real* b, int m, Real c, Real s) {
  for (int i = 0; i < m; ++i) {
    const Real ai = a[i];
    const Real bi = b[i];
    a[i] = c * ai - s * bi;
    b[i] = s * ai + c * bi;
  }
}

// The length of m reals, scaled by the largest magnitude so that no square under- or overflows.
Real length(const Real* a, int m) {
  Real largest = 0;
  for (int i = 0; i < m; ++i) largest = std::fmax(largest, std::fabs(a[i]));
  if (largest == 0) return 0;
  Real squares = 0;
  for (int i = 0; i < m; ++i) squares += (a[i] / largest) * (a[i] / largest);
  return largest * std::sqrt(squares);
}

}  // namespace

Real ScaledSvd::ratio() const {
  if (zeroColumn) return std::numeric_limits<Real>::infinity();
  const auto first = sigma.begin();
  const auto last = sigma.begin() + n;
  const Real smallest = *std::min_element(first, last);
  const Real largest = *std::max_element(first, last);
  return smallest > 0 ? largest / smallest : std::numeric_limits<Real>::infinity();
}

bool ScaledSvd::rankDeficient() const {
  // Singular values below this share of the largest are rounding: the LAPACK rule.
  return zeroColumn || ratio() * kEpsilon * std::max({m, n, rows}) >= 1;
}

ScaledSvd scaledSvd(const Real* jacobian, int ld, int m, int n) {
  ScaledSvd d;
  d.m = m;
  d.n = n;
  d.rows = m;
  d.us.assign(at(m) * at(n), 0);
  auto column = [&](int k) { return d.us.data() + static_cast<std::ptrdiff_t>(k) * m; };
  for (int k = 0; k < n; ++k) {
    const Real* from = jacobian + static_cast<std::ptrdiff_t>(k) * ld;
    const Real norm = length(from, m);
    d.length[at(k)] = norm;
    if (norm == 0) {
      d.zeroColumn = true;
      return d;
    }
    for (int i = 0; i < m; ++i) column(k)[i] = from[i] / norm;
  }

  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) d.v[at(j)][at(k)] = j == k ? 1 : 0;
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < n - 1; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const Real alpha = dot(column(p), column(p), m);
        const Real beta = dot(column(q), column(q), m);
        const Real gamma = dot(column(p), column(q), m);
        if (std::fabs(gamma) <= kEpsilon * std::sqrt(alpha * beta)) continue;
        rotated = true;
        // The rotation that makes the pair orthogonal, by the smaller of its two angles.
        const Real zeta = (beta - alpha) / (2 * gamma);
        const Real t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::hypot(1.0, zeta));
        const Real c = 1 / std::sqrt(1 + t * t);
        const Real s = c * t;
        rotate(column(p), column(q), m, c, s);
        rotate(d.v[at(p)].data(), d.v[at(q)].data(), n, c, s);
      }
    }
    if (!rotated) break;
  }
  for (int k = 0; k < n; ++k) d.sigma[at(k)] = length(column(k), m);
  return d;
}

bool newtonStep(const ScaledSvd& d, const Real* residual, const SmallMatrix& curvature,
                Real* step) {
  // In the coordinates w of the right singular vectors (step = D^-1 V w) the matrix is
  // S^2 + V^T D^-1 curvature D^-1 V, and the right-hand side -S U^T residual, whose entry k is
  // the product of column k of us with the residuals.
  const int n = d.n;
  SmallMatrix scaled{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      scaled[at(i)][at(j)] = curvature[at(i)][at(j)] / (d.length[at(i)] * d.length[at(j)]);
  SmallMatrix a{};
  std::array<Real, MAX_FIT_VARIABLES> b{};
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l < n; ++l) {
      Real sum = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          sum += d.v[at(k)][at(i)] * scaled[at(i)][at(j)] * d.v[at(l)][at(j)];
      a[at(k)][at(l)] = sum;
    }
    a[at(k)][at(k)] += d.sigma[at(k)] * d.sigma[at(k)];
    b[at(k)] = -dot(d.us.data() + static_cast<std::ptrdiff_t>(k) * d.m, residual, d.m);
  }
  // Gaussian elimination with partial pivoting on the n x n system.
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[at(r)][at(c)]) > std::fabs(a[at(pivot)][at(c)])) pivot = r;
    if (a[at(pivot)][at(c)] == 0) return false;
    std::swap(a[at(c)], a[at(pivot)]);
    std::swap(b[at(c)], b[at(pivot)]);
    for (int r = c + 1; r < n; ++r) {
      const Real factor = a[at(r)][at(c)] / a[at(c)][at(c)];
      for (int k = c; k < n; ++k) a[at(r)][at(k)] -= factor * a[at(c)][at(k)];
      b[at(r)] -= factor * b[at(c)];
    }
  }
  std::array<Real, MAX_FIT_VARIABLES> w{};
  for (int c = n - 1; c >= 0; --c) {
    Real sum = b[at(c)];
    for (int k = c + 1; k < n; ++k) sum -= a[at(c)][at(k)] * w[at(k)];
    w[at(c)] = sum / a[at(c)][at(c)];
  }
  for (int j = 0; j < n; ++j) {
    Real sum = 0;
    for (int k = 0; k < n; ++k) sum += d.v[at(k)][at(j)] * w[at(k)];
    step[j] = sum / d.length[at(j)];
    if (!std::isfinite(step[j])) return false;
  }
  return true;
}

}  // namespace vexa::fit
