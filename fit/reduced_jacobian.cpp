// Householder reflections a block of rows at a time: the block stands below R, and reflection
// k takes column k of the block into R's diagonal entry k. Since R is triangular, reflection k
// touches only row k of R and the block, so a block of b rows costs about 2 n^2 b, in loops over
// the block's rows that run straight through memory.
#include "fit/reduced_jacobian.h"

#include <algorithm>
#include <cmath>

namespace vexa::fit {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Below this a sum of squares has lost digits to underflow.
constexpr Real kTinySquares = 1e-280;

// The length of (head, v) with every entry scaled by the largest, so that no square under- or
// overflows: for the blocks whose plain sum of squares does.
Real scaledLength(Real head, const Real* v, int count) {
  Real largest = std::fabs(head);
  for (int i = 0; i < count; ++i) largest = std::fmax(largest, std::fabs(v[i]));
  Real squares = (head / largest) * (head / largest);
  for (int i = 0; i < count; ++i) squares += (v[i] / largest) * (v[i] / largest);
  return largest * std::sqrt(squares);
}

}  // namespace

Real sumOfProducts(const Real* a, const Real* b, int count) {
  Real s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < count; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

ReducedJacobian::ReducedJacobian(int count) : n(count), r(at(count) * at(count), 0) {}

void ReducedJacobian::addRows(const Real* jacobian, int ld, const Real* residual, int count) {
  // The block: column j of the derivatives at block_[j * count], the residuals at column n.
  block_.resize(at(n + 1) * at(count));
  for (int j = 0; j < n; ++j)
    std::copy_n(jacobian + static_cast<std::ptrdiff_t>(j) * ld, count,
                block_.begin() + static_cast<std::ptrdiff_t>(at(j) * at(count)));
  std::copy_n(residual, count, block_.begin() + static_cast<std::ptrdiff_t>(at(n) * at(count)));
  auto column = [&](int j) { return block_.data() + at(j) * at(count); };
  auto rEntry = [&](int row, int j) -> Real& { return r[at(j) * at(n) + at(row)]; };
  for (int k = 0; k < n; ++k) {
    Real* v = column(k);
    const Real squares = sumOfProducts(v, v, count);
    if (squares == 0) continue;  // the block adds nothing to this column
    const Real head = rEntry(k, k);
    Real norm = std::sqrt(head * head + squares);
    if (!std::isfinite(norm) || squares < kTinySquares) norm = scaledLength(head, v, count);
    // The reflection I - beta u u^T with u = (R_kk - alpha, v) takes (R_kk, v) to (alpha, 0).
    const Real alpha = rEntry(k, k) > 0 ? -norm : norm;
    const Real u0 = rEntry(k, k) - alpha;
    const Real beta = 1 / (norm * std::fabs(u0));  // 2 / |u|^2, as |u|^2 = 2 norm |u0|
    for (int j = k + 1; j <= n; ++j) {
      Real* c = column(j);
      Real& top = j < n ? rEntry(k, j) : qtr[at(k)];
      const Real dot = u0 * top + sumOfProducts(v, c, count);
      const Real s = beta * dot;
      top -= s * u0;
      for (int i = 0; i < count; ++i) c[i] -= s * v[i];
    }
    rEntry(k, k) = alpha;
  }
  const Real* rest = column(n);
  restSquares += sumOfProducts(rest, rest, count);
  rows += count;
}

int foldRows(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
             const DataPair* rows, const Real* sigma, int m, Residuals kind, RowThreads* threads,
             ReducedJacobian& reduced, const FoldVisit& visit, EvalError& err) {
  const int n = v.count;
  struct Part {
    ReducedJacobian reduced;
    int failedRow = -1;  // the first row that failed, or -2 when visit stopped
    EvalError err;
  };
  struct Scratch {
    std::vector<Real> residual, jacobian;
  };
  const int chunks = chunkCount(m);
  std::vector<Part> parts(static_cast<std::size_t>(chunks), Part{ReducedJacobian(n), -1, {}});
  std::vector<Scratch> scratch(static_cast<std::size_t>(workerCount(threads)));
  forEachChunk(threads, chunks, [&](int chunk, int worker) {
    Part& part = parts[at(chunk)];
    Scratch& s = scratch[at(worker)];
    s.residual.resize(kJacobianChunkRows);
    s.jacobian.resize(at(kJacobianChunkRows) * at(std::max(n, 1)));
    const int end = std::min(m, (chunk + 1) * kChunkRows);
    for (int first = chunk * kChunkRows; first < end; first += kJacobianChunkRows) {
      const int count = std::min(kJacobianChunkRows, end - first);
      const int done = residualJacobian(f, p, v, rows + first, count, kind, s.residual.data(),
                                        s.jacobian.data(), kJacobianChunkRows, part.err,
                                        sigma == nullptr ? nullptr : sigma + first);
      if (done < count) {
        part.failedRow = first + done;
        return;
      }
      if (!visit(chunk, first, count, s.residual.data(), s.jacobian.data())) {
        part.failedRow = -2;
        return;
      }
      part.reduced.addRows(s.jacobian.data(), kJacobianChunkRows, s.residual.data(), count);
    }
  });
  for (Part& part : parts) {
    if (part.failedRow != -1) {
      if (part.failedRow == -2) return -1;
      err = part.err;
      return part.failedRow;
    }
    // The chunk's triangle as n rows below R, with its Q^T r as their residuals.
    reduced.addRows(part.reduced.r.data(), n, part.reduced.qtr.data(), n);
    reduced.restSquares += part.reduced.restSquares;
  }
  reduced.rows = m;
  return m;
}

}  // namespace vexa::fit
