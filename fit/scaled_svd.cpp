// One-sided Jacobi: the columns of J D^-1 are rotated in pairs until every pair is orthogonal to
// rounding; their lengths are then the singular values and the product of the rotations is V.
// It finds small singular values to high relative accuracy, which the condition test needs. A
// tall J is first reduced to the triangle R of J D^-1 = Q R by Householder reflections, whose
// error in each column is within rounding of that column (so the relative accuracy stays), and
// the rotations then work on R's n x n numbers.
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

// The length of m reals: the plain sum of squares where it neither overflows nor comes near the
// range where a square underflows (a square lost there is then far below the sum's rounding),
// else scaled by the largest magnitude.
Real length(const Real* a, int m) {
  Real squares = 0;
  for (int i = 0; i < m; ++i) squares += a[i] * a[i];
  constexpr Real kSmallestPlainSum = 0x1p-900;
  if (std::isfinite(squares) && squares >= kSmallestPlainSum) return std::sqrt(squares);
  Real largest = 0;
  for (int i = 0; i < m; ++i) largest = std::fmax(largest, std::fabs(a[i]));
  if (largest == 0) return 0;
  squares = 0;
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

namespace {

// The Householder QR decomposition of the m x n columns a (column k at a[k * m], m > n) in
// place: R into r (n x n, column k at r[k * n]), each reflector's vector below the diagonal of
// a's columns (its leading 1 implied) and its factor into tau, so that Q_k = I - tau_k v_k v_k^T.
void householder(Real* a, int m, int n, Real* r, Real* tau) {
  for (int k = 0; k < n; ++k) {
    Real* column = a + static_cast<std::ptrdiff_t>(k) * m;
    const Real norm = length(column + k, m - k);
    Real beta = 0;
    tau[k] = 0;
    if (norm != 0) {
      beta = column[k] > 0 ? -norm : norm;
      const Real head = column[k] - beta;
      for (int i = k + 1; i < m; ++i) column[i] /= head;
      tau[k] = (beta - column[k]) / beta;
      for (int j = k + 1; j < n; ++j) {
        Real* other = a + static_cast<std::ptrdiff_t>(j) * m;
        Real s = other[k];
        for (int i = k + 1; i < m; ++i) s += column[i] * other[i];
        s *= tau[k];
        other[k] -= s;
        for (int i = k + 1; i < m; ++i) other[i] -= s * column[i];
      }
    }
    for (int i = 0; i < k; ++i) r[static_cast<std::ptrdiff_t>(k) * n + i] = column[i];
    r[static_cast<std::ptrdiff_t>(k) * n + k] = norm == 0 ? column[k] : beta;
    for (int i = k + 1; i < n; ++i) r[static_cast<std::ptrdiff_t>(k) * n + i] = 0;
  }
}

// The first n entries of Q^T b for the reflectors of householder.
std::array<Real, MAX_FIT_VARIABLES> applyReflectors(const ScaledSvd& d, const Real* b) {
  std::vector<Real> work(b, b + d.m);
  for (int k = 0; k < d.n; ++k) {
    const Real* v = d.reflectors.data() + static_cast<std::ptrdiff_t>(k) * d.m;
    Real s = work[at(k)];
    for (int i = k + 1; i < d.m; ++i) s += v[i] * work[at(i)];
    s *= d.tau[at(k)];
    work[at(k)] -= s;
    for (int i = k + 1; i < d.m; ++i) work[at(i)] -= s * v[i];
  }
  std::array<Real, MAX_FIT_VARIABLES> head{};
  for (int k = 0; k < d.n; ++k) head[at(k)] = work[at(k)];
  return head;
}

// One-sided Jacobi on the `rows` x n columns of us: on return their lengths are the singular
// values and v the product of the rotations.
void rotateToOrthogonal(ScaledSvd& d, int rows) {
  const int n = d.n;
  auto column = [&](int k) { return d.us.data() + static_cast<std::ptrdiff_t>(k) * rows; };
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) d.v[at(j)][at(k)] = j == k ? 1 : 0;
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < n - 1; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const Real alpha = dot(column(p), column(p), rows);
        const Real beta = dot(column(q), column(q), rows);
        const Real gamma = dot(column(p), column(q), rows);
        if (std::fabs(gamma) <= kEpsilon * std::sqrt(alpha * beta)) continue;
        rotated = true;
        // The rotation that makes the pair orthogonal, by the smaller of its two angles.
        const Real zeta = (beta - alpha) / (2 * gamma);
        // sqrt(1 + zeta^2), which only a zeta beyond 1e150 could overflow.
        const Real root = std::fabs(zeta) < 1e150 ? std::sqrt(1 + zeta * zeta) : std::fabs(zeta);
        const Real t = std::copysign(1.0, zeta) / (std::fabs(zeta) + root);
        const Real c = 1 / std::sqrt(1 + t * t);
        const Real s = c * t;
        rotate(column(p), column(q), rows, c, s);
        rotate(d.v[at(p)].data(), d.v[at(q)].data(), n, c, s);
      }
    }
    if (!rotated) break;
  }
  for (int k = 0; k < n; ++k) d.sigma[at(k)] = length(column(k), rows);
}

}  // namespace

ScaledSvd scaledSvd(const Real* jacobian, int ld, int m, int n) {
  ScaledSvd d;
  d.m = m;
  d.n = n;
  d.rows = m;
  std::vector<Real> scaled(at(m) * at(n));
  for (int k = 0; k < n; ++k) {
    const Real* from = jacobian + static_cast<std::ptrdiff_t>(k) * ld;
    const Real norm = length(from, m);
    d.length[at(k)] = norm;
    if (norm == 0) {
      d.zeroColumn = true;
      return d;
    }
    for (int i = 0; i < m; ++i) scaled[at(k) * at(m) + at(i)] = from[i] / norm;
  }
  if (m > n) {
    d.us.assign(at(n) * at(n), 0);
    householder(scaled.data(), m, n, d.us.data(), d.tau.data());
    d.reflectors = std::move(scaled);
    rotateToOrthogonal(d, n);
  } else {
    d.us = std::move(scaled);
    rotateToOrthogonal(d, m);
  }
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
  // The residuals in the coordinates of us.
  const int rows = d.reflectors.empty() ? d.m : n;
  const std::array<Real, MAX_FIT_VARIABLES> reduced =
      d.reflectors.empty() ? std::array<Real, MAX_FIT_VARIABLES>{} : applyReflectors(d, residual);
  const Real* projected = d.reflectors.empty() ? residual : reduced.data();
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l < n; ++l) {
      Real sum = 0;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          sum += d.v[at(k)][at(i)] * scaled[at(i)][at(j)] * d.v[at(l)][at(j)];
      a[at(k)][at(l)] = sum;
    }
    a[at(k)][at(k)] += d.sigma[at(k)] * d.sigma[at(k)];
    b[at(k)] = -dot(d.us.data() + static_cast<std::ptrdiff_t>(k) * rows, projected, rows);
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
