// The polish through MINPACK's lmder. lmder asks for the residuals at trial points and for the
// derivatives at the points it accepts; both come from the compiled function (the residuals a
// block at a time, the derivatives in forward mode). A fit of more rows than J is formed for
// runs lmstr instead on the rows folded into the n x n triangle R of J's QR decomposition, a
// chunk of rows at a time on the fit's threads (see lmstrCallback). A trial point at which
// the function fails is answered with residuals far larger than the current ones, which lmder takes
// as a failed step: it shrinks its trust region and tries a shorter one.
//
// lmder judges its steps by the sum of squares, which in double precision cannot tell apart
// points closer to the minimum than about sqrt(epsilon) standard errors: there it stops, on its
// tests or because no step seems to reduce the sum. Gauss-Newton steps then go on as long as
// they bring the residuals closer to orthogonal to the derivatives, a measure that keeps its
// digits there.
#include "fit/polish.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/gradient.h"
#include "fit/objective.h"
#include "fit/reduced_jacobian.h"
#include "fit/row_threads.h"
#include "fit/scaled_svd.h"

#ifdef VEXA_HAVE_CMINPACK
#include <cminpack.h>
#endif

namespace vexa::fit {

namespace {

// ORDER PolishEnd
constexpr const char* kEndTexts[] = {
    "not in this build (it was built without MINPACK)",
    "only a function fit with marked constants can be polished",
    "the fitting block has fewer rows than constants to fit",
    "the function fails at the start point",
    "improper input to lmder",
    "converged: the sum of squares changes by less than ftol",
    "converged: the constants change by less than xtol",
    "converged: the sum of squares and the constants change by less than ftol and xtol",
    "converged: the residuals are orthogonal to the derivatives within gtol",
    "stopped at the limit of residual evaluations",
    "converged to rounding: the sum of squares cannot be reduced further",
    "converged to rounding: the constants cannot be improved further",
    "converged to rounding: the residuals are orthogonal to the derivatives",
    "stopped: the derivatives are not finite at the point reached",
    "stopped at the edge of where the function is defined, short of a minimum",
    "stopped where the constants are not determined: J^T J is singular there",
    "stopped where the steps no longer reduce the sum of squares, but short of a minimum",
    "interrupted before it reached a minimum",
};
static_assert(sizeof kEndTexts / sizeof kEndTexts[0] ==
              static_cast<std::size_t>(PolishEnd::Interrupted) + 1);

}  // namespace

const char* polishEndText(PolishEnd end) { return kEndTexts[static_cast<std::size_t>(end)]; }

bool polishConverged(PolishEnd end) {
  return (end >= PolishEnd::SumConverged && end <= PolishEnd::Orthogonal) ||
         (end >= PolishEnd::NoFurtherReduction && end <= PolishEnd::OrthogonalToRounding);
}

#ifdef VEXA_HAVE_CMINPACK

bool polishAvailable() { return true; }

namespace {

// Each residual of a trial point at which the function fails: its norm exceeds ten times any
// norm of real residuals (rows of at most 1e76 each), so lmder counts the step as a failure of
// the worst kind and shortens the next one at least tenfold.
constexpr Real kFaultResidual = 1e200;
constexpr Real kEpsilon = std::numeric_limits<Real>::epsilon();
// A point counts as a minimum only where the residuals are orthogonal to every derivative to
// this cosine, or are themselves within kRoundingResiduals times their rounding (exact data,
// where the cosine is the rounding's own). lmder's tests on the steps hold as well at a point
// it only cannot leave, such as the edge of the region where f is defined.
constexpr Real kMaxCosine = 1e-4;
constexpr Real kRoundingResiduals = 1000;
// The refinement turns from Gauss-Newton to Newton steps when a step is not this many times
// shorter than the one before: at that rate a step per evaluation of the derivatives gains too
// little.
constexpr Real kGaussNewtonShrink = 10;
// What the callbacks return to end lmder or lmstr: -1 for derivatives that are not finite, -2
// when the poll asked to stop. MINPACK hands the value back as its info code.
constexpr int kDerivativesFailed = -1;
constexpr int kPollStopped = -2;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// What the callbacks of lmder and lmstr and the refinement need: the problem, the decoded
// function, the rows.
struct PolishWork {
  Problem& p;
  PreparedFunction f;
  GradientVariables v;
  const DataPair* rows;
  const Real* sigma;  // the rows' standard deviations; nullptr when they have none
  int m;
  Residuals kind;
  // More than kWholeJacobianRows rows: lmstr runs on the rows folded into R of J's QR
  // decomposition (fit/reduced_jacobian.h), and so does the refinement, in place of J.
  bool reduced = false;
  RowThreads* threads = nullptr;  // w.reduced: the threads that share the passes over the rows
  std::vector<Real> scratch;      // residuals that lmder must not see (J whole only)
  // w.reduced: the rows folded at the point lmstr evaluated last (see lmstrCallback).
  std::vector<Real> foldedPoint;
  ReducedJacobian folded{0};
  bool foldedRows = false;  // the function and every residual and derivative are finite there
  int rejectedFaults = 0;
  int acceptedPoints = 0;   // lmder's calls for derivatives: one per point it accepted
  int lastFaultAfter = -1;  // acceptedPoints when a trial point last failed
  const PolishPoll* poll = nullptr;
  // J whole: the point whose residuals lmder's residuals hold before its first call (its
  // start, which it evaluates first), or null once that call has come.
  const Real* startInResiduals = nullptr;
  int evaluations = 0;  // of the residuals by lmder or lmstr, for the poll
  Real lowestSum = std::numeric_limits<Real>::infinity();

  Real sigmaOf(int i) const { return sigma == nullptr ? 1 : sigma[i]; }
};

void setConstantsOf(const PolishWork& w, Problem& p, const Real* point) {
  for (int k = 0; k < w.v.count; ++k) p.constants[at(w.v.slot[at(k)])].value = point[k];
}
void setConstants(PolishWork& w, const Real* point) { setConstantsOf(w, w.p, point); }

// A value is finite unless its exponent bits are all set, and then adding 1 to its exponent
// field carries into the sign bit. Or-ed over a block, without a branch: several values at a time.
bool allFinite(const Real* values, int count) {
  constexpr std::uint64_t kExponent = 0x7ff0000000000000;
  constexpr std::uint64_t kExponentOne = 0x0010000000000000;
  std::uint64_t carried = 0;
  for (int i = 0; i < count; ++i)
    carried |= (std::bit_cast<std::uint64_t>(values[i]) & kExponent) + kExponentOne;
  return (carried >> 63) == 0;
}

// The residuals of rows begin .. end - 1 at the constants' current values into r[0 ..]; false
// when the function fails, or a residual leaves the range of doubles (a data value near 0, a
// tiny sigma).
bool residualRows(const PolishWork& w, int begin, int end, Real* r) {
  EvalError err;
  Real x[kEvalBlockRows];
  for (int first = begin; first < end; first += kEvalBlockRows) {
    const int count = std::min(kEvalBlockRows, end - first);
    for (int i = 0; i < count; ++i) x[i] = w.rows[first + i].x;
    if (evaluateRows(w.f, w.p, x, r + (first - begin), count, err) != count) return false;
  }
  for (int i = begin; i < end; ++i) {
    Real& ri = r[i - begin];
    ri = w.sigma == nullptr ? residual(ri, w.rows[i].y, w.kind)
                            : residual(ri, w.rows[i].y, w.kind, w.sigma[i]);
    if (!std::isfinite(ri)) return false;
  }
  return true;
}
// Every row's residual into r (J whole only).
bool residuals(PolishWork& w, Real* r) { return residualRows(w, 0, w.m, r); }

// Residuals into r and derivatives into jacobian (columns of ld) of `count` rows from `first`
// at the constants' current values; false when the function fails or a residual or a
// derivative is not finite.
bool derivatives(const PolishWork& w, const Problem& p, int first, int count, Real* r,
                 Real* jacobian, int ld) {
  EvalError err;
  if (residualJacobian(w.f, p, w.v, w.rows + first, count, w.kind, r, jacobian, ld, err,
                       w.sigma == nullptr ? nullptr : w.sigma + first) != count)
    return false;
  if (!allFinite(r, count)) return false;
  for (int k = 0; k < w.v.count; ++k)
    if (!allFinite(jacobian + static_cast<std::ptrdiff_t>(k) * ld, count)) return false;
  return true;
}
bool derivatives(PolishWork& w, Real* r, Real* jacobian, int ld) {
  return derivatives(w, w.p, 0, w.m, r, jacobian, ld);
}

// A trial point's residuals for lmder or lmstr: those of f, or where f fails there residuals
// that make the step a failed one. Then the poll: returns what the callback returns.
int trialResiduals(PolishWork& w, const Real* point, Real* fvec) {
  setConstants(w, point);
  ++w.evaluations;
  const bool known =
      w.startInResiduals != nullptr && std::equal(point, point + w.v.count, w.startInResiduals);
  w.startInResiduals = nullptr;
  if (known) {
    // fvec holds this point's residuals already: lmder starts where they were worked out.
    if (*w.poll) {
      Real sum = 0;
      for (int i = 0; i < w.m; ++i) sum += fvec[i] * fvec[i];
      w.lowestSum = std::fmin(w.lowestSum, sum);
    }
  } else if (!residuals(w, fvec)) {
    ++w.rejectedFaults;
    w.lastFaultAfter = w.acceptedPoints;
    for (int i = 0; i < w.m; ++i) fvec[i] = kFaultResidual;
  } else if (*w.poll) {
    Real sum = 0;
    for (int i = 0; i < w.m; ++i) sum += fvec[i] * fvec[i];
    w.lowestSum = std::fmin(w.lowestSum, sum);
  }
  return *w.poll && (*w.poll)(w.evaluations, w.lowestSum) ? kPollStopped : 0;
}

// lmder's callback: iflag 1 asks for the residuals at point, iflag 2 for the derivatives.
int lmderCallback(void* data, int, int, const Real* point, Real* fvec, Real* fjac, int ldfjac,
                  int iflag) {
  auto& w = *static_cast<PolishWork*>(data);
  if (iflag == 1) return trialResiduals(w, point, fvec);
  if (iflag != 2) return 0;
  setConstants(w, point);
  ++w.acceptedPoints;
  // lmder asks for derivatives only at points whose residuals it has, so f succeeds there.
  return derivatives(w, w.scratch.data(), fjac, ldfjac) ? 0 : kDerivativesFailed;
}

// Every row's residual and derivatives at point folded into w.folded, on w's threads: false
// when the function fails there or a residual leaves the range of doubles; w.foldedRows tells
// whether the derivatives are finite too. sum gets the sum of squares of the residuals.
bool foldAt(PolishWork& w, const Real* point, Real& sum) {
  const int n = w.v.count;
  setConstants(w, point);
  w.foldedPoint.assign(point, point + n);
  w.folded = ReducedJacobian(n);
  w.foldedRows = false;
  // Residuals that are not finite end the fold; derivatives that are not finite only spoil R.
  std::vector<Real> sums(at(chunkCount(w.m)), 0);
  std::vector<char> finite(sums.size(), 1);
  EvalError err;
  const int done = foldRows(
      w.f, w.p, w.v, w.rows, w.sigma, w.m, w.kind, w.threads, w.folded,
      [&](int chunk, int, int count, const Real* r, const Real* jacobian) {
        if (!allFinite(r, count)) return false;
        // In partial sums (sumOfProducts): this sum is only the length lmstr is told when the
        // derivatives fail, and the poll's.
        sums[at(chunk)] += sumOfProducts(r, r, count);
        for (int k = 0; k < n && finite[at(chunk)]; ++k)
          finite[at(chunk)] =
              allFinite(jacobian + static_cast<std::ptrdiff_t>(k) * kJacobianChunkRows, count);
        return true;
      },
      err);
  if (done != w.m) return false;
  sum = 0;
  for (const Real part : sums) sum += part;
  w.foldedRows = std::find(finite.begin(), finite.end(), 0) == finite.end() &&
                 allFinite(w.folded.r.data(), n * n) && allFinite(w.folded.qtr.data(), n) &&
                 std::isfinite(w.folded.restSquares);
  return true;
}

// lmstr's callback for many rows. lmstr is handed n + 1 rows in place of the m: at each point,
// the residuals Q^T r and the length of what is left of r, and as the rows of J those of R and a
// zero row. These have the residuals' length and, for every step, the length of the linear
// model's residuals r + J step, so lmstr takes the very steps it would on the m rows, while the
// rows are worked out, and folded, a chunk at a time on w's threads: no pass of its own over the
// m rows is left. iflag 1 asks for the residuals at point; the rows are folded then, for the
// derivatives lmstr asks for next, with iflag i > 1, row i - 2 (0-based), at the point it
// accepts, the last it evaluated.
int lmstrCallback(void* data, int, int n, const Real* point, Real* fvec, Real* fjrow, int iflag) {
  auto& w = *static_cast<PolishWork*>(data);
  if (iflag == 1) {
    ++w.evaluations;
    Real sum = 0;
    if (!foldAt(w, point, sum)) {
      ++w.rejectedFaults;
      w.lastFaultAfter = w.acceptedPoints;
      for (int i = 0; i <= n; ++i) fvec[i] = kFaultResidual;
    } else {
      if (w.foldedRows) {
        for (int k = 0; k < n; ++k) fvec[k] = w.folded.qtr[at(k)];
        fvec[n] = std::sqrt(w.folded.restSquares);
      } else {  // the length alone, for the step to be judged; its derivatives fail below
        fvec[0] = std::sqrt(sum);
        for (int i = 1; i <= n; ++i) fvec[i] = 0;
      }
      w.lowestSum = std::fmin(w.lowestSum, sum);
    }
    return *w.poll && (*w.poll)(w.evaluations, w.lowestSum) ? kPollStopped : 0;
  }
  const int row = iflag - 2;
  if (row < 0) return 0;
  if (row == 0) {
    ++w.acceptedPoints;
    Real sum = 0;
    if (!std::equal(point, point + n, w.foldedPoint.begin()) && !foldAt(w, point, sum))
      return kDerivativesFailed;
    if (!w.foldedRows) return kDerivativesFailed;
  }
  for (int k = 0; k < n; ++k) fjrow[k] = row < n ? w.folded.r[at(k) * at(n) + at(row)] : 0;
  return 0;
}

PolishEnd endOfInfo(int info) {
  if (info == kPollStopped) return PolishEnd::Interrupted;
  if (info < 0) return PolishEnd::DerivativesNotFinite;
  if (info > 8) return PolishEnd::ImproperInput;
  return static_cast<PolishEnd>(static_cast<int>(PolishEnd::ImproperInput) + info);
}

// The largest |J_k . r| / (|J_k| |r|) over the columns k: how far r is from orthogonal to them,
// where rr is |r|^2. With R and Q^T r in place of J and r (`rows` n) it is the same measure,
// since R^T Q^T r = J^T r and R's columns are as long as J's.
Real orthogonality(const Real* r, const Real* jacobian, int rows, int n, Real rr) {
  if (rr == 0) return 0;
  Real largest = 0;
  for (int k = 0; k < n; ++k) {
    const Real* column = jacobian + static_cast<std::ptrdiff_t>(k) * rows;
    Real jr = 0, jj = 0;
    for (int i = 0; i < rows; ++i) {
      jr += column[i] * r[i];
      jj += column[i] * column[i];
    }
    if (jj > 0) largest = std::fmax(largest, std::fabs(jr) / std::sqrt(jj * rr));
  }
  return largest;
}

// The sum of squares of residuals r and the reach of their rounding: each residual is a
// difference of f and y (f = y + r, or y (1 + r) for a relative one, r before its division by
// sigma), good to a few units of rounding of the larger of the two.
struct SumOfSquares {
  Real sum = 0;
  Real rounding = 0;  // how far rounding may move the sum
  Real noise = 0;     // how far rounding may move the residuals (their vector's length)
};

// SumOfSquares a row at a time, in row order.
struct SumMeasure {
  Real sum = 0, crossed = 0, sizes = 0;

  void add(Real r, Real y, Real sigma, Residuals kind) {
    sum += r * r;
    const Real plain = r * sigma;
    const Real size = (dividesBy(y, kind) ? std::fmax(std::fabs(1 + plain), 1)
                                          : std::fmax(std::fabs(y + plain), std::fabs(y))) /
                      sigma;
    crossed += std::fabs(r) * size;
    sizes += size * size;
  }
  void add(const SumMeasure& part) {
    sum += part.sum;
    crossed += part.crossed;
    sizes += part.sizes;
  }
  SumOfSquares result() const {
    return {sum, 16 * kEpsilon * (crossed + sum), 8 * kEpsilon * std::sqrt(sizes)};
  }
};

SumOfSquares measureSum(const PolishWork& w, const Real* r) {
  SumMeasure s;
  for (int i = 0; i < w.m; ++i) s.add(r[i], w.rows[i].y, w.sigmaOf(i), w.kind);
  return s.result();
}

// The measure of the sum of squares at the constants' current values, without keeping the
// residuals: a chunk of rows at a time (on w's threads), the chunks' measures added in chunk
// order. False when f fails or a residual leaves the range of doubles (w.reduced only).
bool measureRows(PolishWork& w, SumOfSquares& measure) {
  const int chunks = chunkCount(w.m);
  std::vector<SumMeasure> parts(at(chunks));
  std::vector<char> failed(at(chunks), 0);
  std::vector<std::vector<Real>> buffers(at(workerCount(w.threads)));
  forEachChunk(w.threads, chunks, [&](int chunk, int worker) {
    std::vector<Real>& r = buffers[at(worker)];
    r.resize(kChunkRows);
    const int first = chunk * kChunkRows;
    const int end = std::min(w.m, first + kChunkRows);
    if (!residualRows(w, first, end, r.data())) {
      failed[at(chunk)] = 1;
      return;
    }
    for (int i = first; i < end; ++i)
      parts[at(chunk)].add(r[at(i - first)], w.rows[i].y, w.sigmaOf(i), w.kind);
  });
  if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
  SumMeasure sum;
  for (const SumMeasure& part : parts) sum.add(part);
  measure = sum.result();
  return true;
}

// The residuals and the derivatives at a point as the steps after lmder take them: r and J
// (m rows), or with w.reduced Q^T r and R (n rows), with the sum of squares and the
// orthogonality of the residuals to the derivatives there.
struct Linearised {
  int rows = 0;
  std::vector<Real> r;
  std::vector<Real> jacobian;  // column k at jacobian[k * rows]
  SumOfSquares sum;
  Real orthogonality = 0;

  Real columnSquares(int k) const {
    Real jj = 0;
    for (int i = 0; i < rows; ++i) {
      const Real d = jacobian[at(k) * at(rows) + at(i)];
      jj += d * d;
    }
    return jj;
  }
};

// lin at the constants' current values; false when f fails or something is not finite there.
bool linearise(PolishWork& w, Linearised& lin) {
  const int n = w.v.count;
  if (!w.reduced) {
    lin.rows = w.m;
    lin.r.resize(at(w.m));
    lin.jacobian.resize(at(w.m) * at(n));
    if (!derivatives(w, lin.r.data(), lin.jacobian.data(), w.m)) return false;
    lin.sum = measureSum(w, lin.r.data());
  } else {
    ReducedJacobian reduced(n);
    // Each chunk's measure of the sum, then added in chunk order.
    std::vector<SumMeasure> sums(at(chunkCount(w.m)));
    EvalError err;
    const int done = foldRows(
        w.f, w.p, w.v, w.rows, w.sigma, w.m, w.kind, w.threads, reduced,
        [&](int chunk, int first, int count, const Real* r, const Real* jacobian) {
          if (!allFinite(r, count)) return false;
          for (int k = 0; k < n; ++k)
            if (!allFinite(jacobian + static_cast<std::ptrdiff_t>(k) * kJacobianChunkRows, count))
              return false;
          for (int i = 0; i < count; ++i)
            sums[at(chunk)].add(r[i], w.rows[first + i].y, w.sigmaOf(first + i), w.kind);
          return true;
        },
        err);
    if (done != w.m) return false;
    SumMeasure sum;
    for (const SumMeasure& part : sums) sum.add(part);
    lin.rows = n;
    lin.r.assign(reduced.qtr.begin(), reduced.qtr.begin() + n);
    lin.jacobian = std::move(reduced.r);
    lin.sum = sum.result();
  }
  lin.orthogonality = orthogonality(lin.r.data(), lin.jacobian.data(), lin.rows, n, lin.sum.sum);
  return true;
}

// The step along constant k for the second derivatives: sqrt(epsilon) of the constant, or of
// the change that moves the residuals by their length.
Real curvatureStep(const std::vector<Real>& point, int k, const Linearised& lin, Real sign) {
  const Real scale =
      point[at(k)] != 0 ? std::fabs(point[at(k)]) : std::sqrt(lin.sum.sum / lin.columnSquares(k));
  return point[at(k)] + sign * std::sqrt(kEpsilon) * scale;
}

void symmetrise(SmallMatrix& t, int n) {
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n; ++k)
      t[at(j)][at(k)] = t[at(k)][at(j)] = (t[at(j)][at(k)] + t[at(k)][at(j)]) / 2;
}

// The curvature term of the Hessian of half the sum of squares at point: the sum over the rows
// of residual r_i times the second derivatives of r_i, here as forward differences of the exact
// first ones (lin's, at point) along each constant. Zero along a constant where f fails on
// both sides of the difference.
SmallMatrix wholeCurvature(PolishWork& w, const std::vector<Real>& point, const Linearised& lin) {
  const int m = w.m;
  const int n = w.v.count;
  const Real* r = lin.r.data();
  SmallMatrix t{};
  std::vector<Real> shifted(point), shiftedJacobian(at(m) * at(n));
  for (int k = 0; k < n; ++k) {
    bool done = false;
    for (Real sign : {1.0, -1.0}) {
      shifted[at(k)] = curvatureStep(point, k, lin, sign);
      const Real h = shifted[at(k)] - point[at(k)];
      setConstants(w, shifted.data());
      if (h == 0 || !std::isfinite(h) ||
          !derivatives(w, w.scratch.data(), shiftedJacobian.data(), m))
        continue;
      for (int j = 0; j < n; ++j) {
        const Real* before = lin.jacobian.data() + static_cast<std::ptrdiff_t>(j) * m;
        const Real* after = shiftedJacobian.data() + static_cast<std::ptrdiff_t>(j) * m;
        Real sum = 0;
        for (int i = 0; i < m; ++i) sum += r[i] * (after[i] - before[i]);
        t[at(j)][at(k)] = sum / h;
      }
      done = true;
      break;
    }
    shifted[at(k)] = point[at(k)];
    if (!done)
      for (int j = 0; j < n; ++j) t[at(j)][at(k)] = 0;
  }
  symmetrise(t, n);
  return t;
}

// The same with the rows a block at a time (w.reduced): each block's residuals and derivatives
// at point, then its derivatives at each shifted point, for every constant in one walk.
SmallMatrix reducedCurvature(PolishWork& w, const std::vector<Real>& point, const Linearised& lin) {
  const int n = w.v.count;
  SmallMatrix t{};
  std::array<bool, MAX_FIT_VARIABLES> found{};
  // Each thread evaluates at points of its own: a problem of its own with the constants (the
  // rows stay w's).
  struct Worker {
    Problem p;
    std::vector<Real> r, before, after, scratch;
  };
  std::vector<Worker> workers(at(workerCount(w.threads)));
  for (Worker& worker : workers) {
    worker.p.constants = w.p.constants;
    worker.p.realFormat = w.p.realFormat;
    worker.r.resize(kJacobianChunkRows);
    worker.before.resize(at(kJacobianChunkRows) * at(n));
    worker.after.resize(worker.before.size());
    worker.scratch.resize(kJacobianChunkRows);
  }
  // What a chunk of rows adds, and where its derivatives failed.
  struct Part {
    SmallMatrix sums{};
    bool pointFailed = false;
    std::array<bool, MAX_FIT_VARIABLES> failed{};
  };
  for (Real sign : {1.0, -1.0}) {
    std::array<std::vector<Real>, MAX_FIT_VARIABLES> shifted;
    std::array<Real, MAX_FIT_VARIABLES> h{};
    std::array<bool, MAX_FIT_VARIABLES> active{};
    bool any = false;
    for (int k = 0; k < n; ++k) {
      if (found[at(k)]) continue;
      shifted[at(k)] = point;
      shifted[at(k)][at(k)] = curvatureStep(point, k, lin, sign);
      h[at(k)] = shifted[at(k)][at(k)] - point[at(k)];
      active[at(k)] = h[at(k)] != 0 && std::isfinite(h[at(k)]);
      any = any || active[at(k)];
    }
    if (!any) break;
    std::vector<Part> parts(at(chunkCount(w.m)));
    forEachChunk(w.threads, chunkCount(w.m), [&](int chunk, int index) {
      Worker& worker = workers[at(index)];
      Part& part = parts[at(chunk)];
      const int end = std::min(w.m, (chunk + 1) * kChunkRows);
      for (int first = chunk * kChunkRows; first < end; first += kJacobianChunkRows) {
        const int count = std::min(kJacobianChunkRows, end - first);
        setConstantsOf(w, worker.p, point.data());
        if (!derivatives(w, worker.p, first, count, worker.r.data(), worker.before.data(),
                         kJacobianChunkRows)) {
          part.pointFailed = true;
          return;
        }
        for (int k = 0; k < n; ++k) {
          if (!active[at(k)] || part.failed[at(k)]) continue;
          setConstantsOf(w, worker.p, shifted[at(k)].data());
          if (!derivatives(w, worker.p, first, count, worker.scratch.data(), worker.after.data(),
                           kJacobianChunkRows)) {
            part.failed[at(k)] = true;
            continue;
          }
          for (int j = 0; j < n; ++j) {
            const std::size_t column = at(j) * at(kJacobianChunkRows);
            for (int i = 0; i < count; ++i)
              part.sums[at(j)][at(k)] +=
                  worker.r[at(i)] * (worker.after[column + at(i)] - worker.before[column + at(i)]);
          }
        }
      }
    });
    // The chunks in order: a constant whose derivatives failed anywhere gives no curvature.
    SmallMatrix sums{};
    for (const Part& part : parts) {
      if (part.pointFailed) return t;
      for (int k = 0; k < n; ++k) {
        if (part.failed[at(k)]) active[at(k)] = false;
        for (int j = 0; j < n; ++j) sums[at(j)][at(k)] += part.sums[at(j)][at(k)];
      }
    }
    for (int k = 0; k < n; ++k) {
      if (!active[at(k)]) continue;
      found[at(k)] = true;
      for (int j = 0; j < n; ++j) t[at(j)][at(k)] = sums[at(j)][at(k)] / h[at(k)];
    }
  }
  symmetrise(t, n);
  return t;
}

SmallMatrix residualCurvature(PolishWork& w, const std::vector<Real>& point,
                              const Linearised& lin) {
  return w.reduced ? reducedCurvature(w, point, lin) : wholeCurvature(w, point, lin);
}

// The length of a step in the scaled constants (each change times its column length).
Real scaledLength(const ScaledSvd& svd, const std::vector<Real>& step) {
  Real sum = 0;
  for (int k = 0; k < svd.n; ++k) {
    const Real s = step[at(k)] * svd.length[at(k)];
    sum += s * s;
  }
  return std::sqrt(sum);
}

struct Refinement {
  int steps = 0;
  Real orthogonality = -1;  // at the point reached; -1 when the derivatives failed there
  bool undetermined = false;
  bool atRounding = false;     // the residuals there are as small as rounding leaves them
  std::vector<Real> triangle;  // w.reduced: R of J's QR decomposition at the point reached
  // Otherwise J there, the sum of squares of its residuals and J's decomposition.
  std::vector<Real> jacobian;
  Real jacobianSum = 0;
  ScaledSvd decomposition;
};

// Steps from point (of n constants) for as long as each one brings the residuals closer to
// orthogonal to the derivatives without raising the sum of squares beyond rounding, at most
// maxSteps. Gauss-Newton steps first, which cost one evaluation of the derivatives each and
// converge fast when the residuals are small; once one fails or shrinks the next by less than
// tenfold, Newton steps, with the curvature of residualCurvature worked out once (n more
// evaluations) and kept, since the steps are tiny. It stops at a step within the rounding of
// the residuals, or one that does not halve. point and the constants end at the last point taken.
Refinement refine(PolishWork& w, std::vector<Real>& point, int maxSteps) {
  Refinement result;
  const int n = w.v.count;
  Linearised lin, trialLin;
  std::vector<Real> step(at(n)), trial(at(n));
  setConstants(w, point.data());
  if (!linearise(w, lin)) return result;
  result.orthogonality = lin.orthogonality;
  result.atRounding = std::sqrt(lin.sum.sum) <= kRoundingResiduals * lin.sum.noise;
  SmallMatrix curvature{};
  bool newton = false;
  Real lastLength = std::numeric_limits<Real>::infinity();
  // The Newton steps are measured against each other, not against the Gauss-Newton steps
  // whose slowness called them in.
  auto becomeNewton = [&] {
    curvature = residualCurvature(w, point, lin);
    newton = true;
    lastLength = std::numeric_limits<Real>::infinity();
  };
  ScaledSvd svd;
  bool decomposed = false;  // svd is lin's
  for (;;) {
    if (!decomposed) {
      svd = scaledSvd(lin.jacobian.data(), lin.rows, lin.rows, n);
      svd.rows = w.m;
      decomposed = true;
    }
    if (svd.rankDeficient()) {
      result.undetermined = true;
      break;
    }
    if (result.steps >= maxSteps || result.orthogonality == 0) break;
    if (!newtonStep(svd, lin.r.data(), curvature, step.data())) break;
    const Real length = scaledLength(svd, step);
    if (length <= lin.sum.noise) break;
    if (!newton && length > lastLength / kGaussNewtonShrink) {
      becomeNewton();
      continue;
    }
    if (!(length <= lastLength / 2)) break;
    bool moved = false;
    for (int k = 0; k < n; ++k) {
      trial[at(k)] = point[at(k)] + step[at(k)];
      moved = moved || trial[at(k)] != point[at(k)];
    }
    if (!moved) break;
    setConstants(w, trial.data());
    const bool evaluated = linearise(w, trialLin);
    if (!evaluated || trialLin.sum.sum > lin.sum.sum + lin.sum.rounding ||
        !(trialLin.orthogonality < result.orthogonality)) {
      if (newton) break;
      becomeNewton();
      continue;
    }
    point = trial;
    std::swap(lin, trialLin);
    decomposed = false;
    result.orthogonality = lin.orthogonality;
    result.atRounding = std::sqrt(lin.sum.sum) <= kRoundingResiduals * lin.sum.noise;
    lastLength = length;
    ++result.steps;
  }
  // The derivatives at the point reached, for the uncertainties there; svd is lin's here.
  if (w.reduced) {
    result.triangle = std::move(lin.jacobian);
  } else if (decomposed) {
    result.jacobian = std::move(lin.jacobian);
    result.jacobianSum = lin.sum.sum;
    result.decomposition = std::move(svd);
  }
  setConstants(w, point.data());
  return result;
}

// MINPACK's lmder (J whole) or lmstr (J a row at a time) from point; returns its info code.
int runMinpack(PolishWork& w, std::vector<Real>& point, std::vector<Real>& fvec,
               const PolishSettings& settings, int& nfev, int& njev) {
  const int m = w.m;
  const int n = w.v.count;
  std::vector<Real> diag(at(n)), qtf(at(n)), wa1(at(n)), wa2(at(n)), wa3(at(n));
  std::vector<int> ipvt(at(n));
  const int maxfev = settings.maxEvaluations > 0 ? settings.maxEvaluations : 200 * (n + 1);
  constexpr int kScaleByDerivatives = 1;  // mode 1: it scales the constants itself
  if (!w.reduced) {
    std::vector<Real> fjac(at(m) * at(n)), wa4(at(m));
    return lmder(lmderCallback, &w, m, n, point.data(), fvec.data(), fjac.data(), m, settings.ftol,
                 settings.xtol, settings.gtol, maxfev, diag.data(), kScaleByDerivatives,
                 settings.stepBound, 0, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(),
                 wa2.data(), wa3.data(), wa4.data());
  }
  // The n + 1 rows lmstr is handed for the m (lmstrCallback).
  std::vector<Real> fjac(at(n) * at(n)), folded(at(n) + 1), wa4Folded(at(n) + 1);
  return lmstr(lmstrCallback, &w, n + 1, n, point.data(), folded.data(), fjac.data(), n,
               settings.ftol, settings.xtol, settings.gtol, maxfev, diag.data(),
               kScaleByDerivatives, settings.stepBound, 0, &nfev, &njev, ipvt.data(), qtf.data(),
               wa1.data(), wa2.data(), wa3.data(), wa4Folded.data());
}

}  // namespace

PolishResult polishFit(Problem& p, const Program& program, FitRun& run,
                       const PolishSettings& settings, const PolishPoll& poll) {
  PolishResult result;
  const int n = run.fitVarCount;
  if (!isFunctionFit(p.fitType) || n < 1) {
    result.end = PolishEnd::NotAFit;
    return result;
  }
  const RowRange block = fittingRows(p);
  const int m = block.count();
  const bool relative = p.fitType == FitType::NormalisedFit;

  // The start, as the objective measures it.
  const FitPoint start = run.fitPoint;
  setFitConstants(p, run, start);
  result.startSum = blockSumOfSquares(p, program, relative, result.evalError, run.rowThreads);
  result.sum = result.startSum;
  run.result = result.startSum;
  if (!result.evalError.empty()) {
    result.end = PolishEnd::StartFailed;
    return result;
  }
  if (m < n) {
    result.end = PolishEnd::TooFewRows;
    return result;
  }

  PolishWork w{p,
               preparedFunction(program),
               gradientVariables(run.fitVarSlot.data(), n),
               p.data.data() + block.first,
               fittingSigma(p),
               m,
               residualsOf(p.fitType),
               m > kWholeJacobianRows,
               {},
               {},
               {}};
  if (!w.reduced) w.scratch.resize(at(m));
  w.threads = run.rowThreads;
  w.poll = &poll;
  result.rowAtATime = w.reduced;
  // How far rounding may move the start's sum: a result within that is no worse. J whole:
  // the residuals are lmder's first.
  std::vector<Real> fvec(w.reduced ? 0 : at(m));
  SumOfSquares startMeasure;
  if (w.reduced ? !measureRows(w, startMeasure) : !residuals(w, fvec.data())) {
    result.evalError.append("!Overflow");  // a weighted residual beyond the range of doubles
    result.end = PolishEnd::StartFailed;
    return result;
  }
  if (!w.reduced) startMeasure = measureSum(w, fvec.data());
  const Real startRounding = startMeasure.rounding;

  std::vector<Real> point(start.begin(), start.begin() + n);
  if (!w.reduced) w.startInResiduals = start.data();
  int nfev = 0, njev = 0;
  result.info = runMinpack(w, point, fvec, settings, nfev, njev);
  fvec = {};  // the residuals of J whole are not needed after lmder
  result.evaluations = nfev;
  result.jacobians = njev;
  result.rejectedFaults = w.rejectedFaults;
  result.end = endOfInfo(result.info);

  // Refined only where lmder's tests hold; elsewhere measured where it stopped.
  const bool converged = polishConverged(result.end);
  Refinement refinement = refine(w, point, converged ? settings.maxRefinements : 0);
  result.refinements = refinement.steps;
  result.orthogonality = refinement.orthogonality;
  if (converged) {
    // A trial that failed since the last point but one: lmder's step tests may hold only
    // because it keeps shortening its steps toward where f is not defined.
    const bool recentFault = w.lastFaultAfter >= w.acceptedPoints - 1;
    if (refinement.orthogonality < 0)
      result.end = PolishEnd::DerivativesNotFinite;
    else if (recentFault)
      result.end = PolishEnd::FaultBarrier;
    else if (refinement.orthogonality > kMaxCosine && !refinement.atRounding)
      result.end = PolishEnd::NotStationary;
    else if (refinement.undetermined)
      result.end = PolishEnd::Undetermined;
  }

  // The point reached, measured as the objective measures it; the start stays when that is
  // worse beyond rounding.
  setConstants(w, point.data());
  EvalError err;
  const Real sum = blockSumOfSquares(p, program, relative, err, run.rowThreads);
  if (err.empty() && sum <= result.startSum + startRounding) {
    for (int k = 0; k < n; ++k) run.fitPoint[at(k)] = point[at(k)];
    result.sum = sum;
    result.triangle = std::move(refinement.triangle);
    result.jacobian = std::move(refinement.jacobian);
    result.jacobianSum = refinement.jacobianSum;
    result.decomposition = std::move(refinement.decomposition);
  } else {
    setConstants(w, start.data());
  }
  run.result = result.sum;
  run.shownValue = result.sum;
  run.fitBest = run.fitPoint;
  return result;
}

#else

bool polishAvailable() { return false; }

PolishResult polishFit(Problem&, const Program&, FitRun&, const PolishSettings&,
                       const PolishPoll&) {
  return {};  // PolishEnd::NotBuilt
}

#endif

}  // namespace vexa::fit
