// The polish through MINPACK's lmder. lmder asks for the residuals at trial points and for the
// derivatives at the points it accepts; both come from the compiled function (the residuals a
// block at a time, the derivatives in forward mode). A trial point at which the function fails
// is answered with residuals far larger than the current ones, which lmder takes as a failed
// step: it shrinks its trust region and tries a shorter one.
//
// lmder judges its steps by the sum of squares, which in double precision cannot tell apart
// points closer to the minimum than about sqrt(epsilon) standard errors: there it stops, on its
// tests or because no step seems to reduce the sum. Gauss-Newton steps then go on as long as
// they bring the residuals closer to orthogonal to the derivatives, a measure that keeps its
// digits there.
#include "fit/polish.h"

#include <cmath>
#include <limits>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/gradient.h"
#include "fit/objective.h"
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
// norm of real residuals (at most 2000 rows of at most 1e76 each), so lmder counts the step as
// a failure of the worst kind and shortens the next one at least tenfold.
constexpr Real kFaultResidual = 1e200;
constexpr Real kEpsilon = std::numeric_limits<Real>::epsilon();
// A point counts as a minimum only where the residuals are orthogonal to every derivative to
// this cosine, or are themselves within kRoundingResiduals times their rounding (exact data,
// where the cosine is the rounding's own). lmder's tests on the steps hold as well at a point
// it only cannot leave, such as the edge of the region where f is defined.
constexpr Real kMaxCosine = 1e-4;
constexpr Real kRoundingResiduals = 1000;
// What lmder's callback returns to end it: -1 for derivatives that are not finite, -2 when the
// poll asked to stop. lmder hands the value back as its info code.
constexpr int kDerivativesFailed = -1;
constexpr int kPollStopped = -2;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// What lmder's callback and the refinement need: the problem, the decoded function, the rows.
struct PolishWork {
  Problem& p;
  PreparedFunction f;
  GradientVariables v;
  const DataPair* rows;
  int m;
  Residuals kind;
  std::vector<Real> x;        // the rows' x values
  std::vector<Real> scratch;  // residuals that lmder must not see
  int rejectedFaults = 0;
  int acceptedPoints = 0;   // lmder's calls for derivatives: one per point it accepted
  int lastFaultAfter = -1;  // acceptedPoints when a trial point last failed
  const PolishPoll* poll = nullptr;
  int evaluations = 0;  // of the residuals by lmder, for the poll
  Real lowestSum = std::numeric_limits<Real>::infinity();
};

void setConstants(PolishWork& w, const Real* point) {
  for (int k = 0; k < w.v.count; ++k) w.p.constants[at(w.v.slot[at(k)])].value = point[k];
}

// The residuals at the constants' current values into r; false when the function fails, or a
// relative residual leaves the range of doubles (a data value near 0).
bool residuals(PolishWork& w, Real* r) {
  EvalError err;
  if (evaluateRows(w.f, w.p, w.x.data(), r, w.m, err) != w.m) return false;
  for (int i = 0; i < w.m; ++i) {
    r[i] = residual(r[i], w.rows[i].y, w.kind);
    if (!std::isfinite(r[i])) return false;
  }
  return true;
}

// Residuals into r and derivatives into jacobian (columns of m) at the constants' current
// values; false when the function fails or a residual or a derivative is not finite.
bool derivatives(PolishWork& w, Real* r, Real* jacobian, int ld) {
  EvalError err;
  if (residualJacobian(w.f, w.p, w.v, w.rows, w.m, w.kind, r, jacobian, ld, err) != w.m)
    return false;
  for (int i = 0; i < w.m; ++i)
    if (!std::isfinite(r[i])) return false;
  for (int k = 0; k < w.v.count; ++k)
    for (int i = 0; i < w.m; ++i)
      if (!std::isfinite(jacobian[static_cast<std::ptrdiff_t>(k) * ld + i])) return false;
  return true;
}

// lmder's callback: iflag 1 asks for the residuals at point, iflag 2 for the derivatives.
int lmderCallback(void* data, int m, int, const Real* point, Real* fvec, Real* fjac, int ldfjac,
                  int iflag) {
  auto& w = *static_cast<PolishWork*>(data);
  setConstants(w, point);
  if (iflag == 1) {
    ++w.evaluations;
    if (!residuals(w, fvec)) {
      ++w.rejectedFaults;
      w.lastFaultAfter = w.acceptedPoints;
      for (int i = 0; i < m; ++i) fvec[i] = kFaultResidual;
    } else if (*w.poll) {
      Real sum = 0;
      for (int i = 0; i < m; ++i) sum += fvec[i] * fvec[i];
      w.lowestSum = std::fmin(w.lowestSum, sum);
    }
    return *w.poll && (*w.poll)(w.evaluations, w.lowestSum) ? kPollStopped : 0;
  }
  if (iflag != 2) return 0;
  ++w.acceptedPoints;
  // lmder asks for derivatives only at points whose residuals it has, so f succeeds there.
  return derivatives(w, w.scratch.data(), fjac, ldfjac) ? 0 : kDerivativesFailed;
}

PolishEnd endOfInfo(int info) {
  if (info == kPollStopped) return PolishEnd::Interrupted;
  if (info < 0) return PolishEnd::DerivativesNotFinite;
  if (info > 8) return PolishEnd::ImproperInput;
  return static_cast<PolishEnd>(static_cast<int>(PolishEnd::ImproperInput) + info);
}

// The largest |J_k . r| / (|J_k| |r|) over the columns k: how far r is from orthogonal to them.
Real orthogonality(const Real* r, const Real* jacobian, int m, int n) {
  Real rr = 0;
  for (int i = 0; i < m; ++i) rr += r[i] * r[i];
  if (rr == 0) return 0;
  Real largest = 0;
  for (int k = 0; k < n; ++k) {
    const Real* column = jacobian + static_cast<std::ptrdiff_t>(k) * m;
    Real jr = 0, jj = 0;
    for (int i = 0; i < m; ++i) {
      jr += column[i] * r[i];
      jj += column[i] * column[i];
    }
    if (jj > 0) largest = std::fmax(largest, std::fabs(jr) / std::sqrt(jj * rr));
  }
  return largest;
}

// The sum of squares of residuals r and the reach of their rounding: each residual is a
// difference of f and y (f = y + r, or y (1 + r) for a relative one), good to a few units of
// rounding of the larger of the two.
struct SumOfSquares {
  Real sum = 0;
  Real rounding = 0;  // how far rounding may move the sum
  Real noise = 0;     // how far rounding may move the residuals (their vector's length)
};

SumOfSquares measureSum(const PolishWork& w, const Real* r) {
  SumOfSquares s;
  Real crossed = 0, sizes = 0;
  for (int i = 0; i < w.m; ++i) {
    s.sum += r[i] * r[i];
    const Real y = w.rows[i].y;
    const Real size = dividesBy(y, w.kind) ? std::fmax(std::fabs(1 + r[i]), 1)
                                           : std::fmax(std::fabs(y + r[i]), std::fabs(y));
    crossed += std::fabs(r[i]) * size;
    sizes += size * size;
  }
  s.rounding = 16 * kEpsilon * (crossed + s.sum);
  s.noise = 8 * kEpsilon * std::sqrt(sizes);
  return s;
}

// The curvature term of the Hessian of half the sum of squares at point: the sum over the rows
// of residual r_i times the second derivatives of r_i, here as forward differences of the exact
// first ones (jacobian, at point) along each constant. Zero along a constant where f fails on
// both sides of the difference.
SmallMatrix residualCurvature(PolishWork& w, const std::vector<Real>& point, const Real* r,
                              const Real* jacobian) {
  const int m = w.m;
  const int n = w.v.count;
  SmallMatrix t{};
  std::vector<Real> shifted(point), shiftedJacobian(at(m) * at(n));
  Real rr = 0;
  for (int i = 0; i < m; ++i) rr += r[i] * r[i];
  for (int k = 0; k < n; ++k) {
    // sqrt(epsilon) of the constant, or of the change that moves the residuals by their length.
    const Real* column = jacobian + static_cast<std::ptrdiff_t>(k) * m;
    Real jj = 0;
    for (int i = 0; i < m; ++i) jj += column[i] * column[i];
    const Real scale = point[at(k)] != 0 ? std::fabs(point[at(k)]) : std::sqrt(rr / jj);
    bool done = false;
    for (Real sign : {1.0, -1.0}) {
      shifted[at(k)] = point[at(k)] + sign * std::sqrt(kEpsilon) * scale;
      const Real h = shifted[at(k)] - point[at(k)];
      setConstants(w, shifted.data());
      if (h == 0 || !std::isfinite(h) ||
          !derivatives(w, w.scratch.data(), shiftedJacobian.data(), m))
        continue;
      for (int j = 0; j < n; ++j) {
        const Real* before = jacobian + static_cast<std::ptrdiff_t>(j) * m;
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
  for (int j = 0; j < n; ++j)
    for (int k = j + 1; k < n; ++k)
      t[at(j)][at(k)] = t[at(k)][at(j)] = (t[at(j)][at(k)] + t[at(k)][at(j)]) / 2;
  return t;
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
  bool atRounding = false;  // the residuals there are as small as rounding leaves them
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
  const int m = w.m;
  const int n = w.v.count;
  std::vector<Real> r(at(m)), jacobian(at(m) * at(n)), trialR(at(m)), trialJacobian(at(m) * at(n));
  std::vector<Real> step(at(n)), trial(at(n));
  setConstants(w, point.data());
  if (!derivatives(w, r.data(), jacobian.data(), m)) return result;
  SumOfSquares sum = measureSum(w, r.data());
  result.orthogonality = orthogonality(r.data(), jacobian.data(), m, n);
  result.atRounding = std::sqrt(sum.sum) <= kRoundingResiduals * sum.noise;
  SmallMatrix curvature{};
  bool newton = false;
  Real lastLength = std::numeric_limits<Real>::infinity();
  auto becomeNewton = [&] {
    curvature = residualCurvature(w, point, r.data(), jacobian.data());
    newton = true;
  };
  for (;;) {
    const ScaledSvd svd = scaledSvd(jacobian.data(), m, m, n);
    if (svd.rankDeficient()) {
      result.undetermined = true;
      break;
    }
    if (result.steps >= maxSteps || result.orthogonality == 0) break;
    if (!newtonStep(svd, r.data(), curvature, step.data())) break;
    const Real length = scaledLength(svd, step);
    if (length <= sum.noise) break;
    if (!newton && length > lastLength / 10) {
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
    const bool evaluated = derivatives(w, trialR.data(), trialJacobian.data(), m);
    const SumOfSquares trialSum = measureSum(w, trialR.data());
    const Real trialOrthogonality =
        evaluated ? orthogonality(trialR.data(), trialJacobian.data(), m, n) : 0;
    if (!evaluated || trialSum.sum > sum.sum + sum.rounding ||
        !(trialOrthogonality < result.orthogonality)) {
      if (newton) break;
      becomeNewton();
      continue;
    }
    point = trial;
    r.swap(trialR);
    jacobian.swap(trialJacobian);
    sum = trialSum;
    result.orthogonality = trialOrthogonality;
    result.atRounding = std::sqrt(sum.sum) <= kRoundingResiduals * sum.noise;
    lastLength = length;
    ++result.steps;
  }
  setConstants(w, point.data());
  return result;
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
  result.startSum = blockSumOfSquares(p, program, relative, result.evalError);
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
               m,
               residualsOf(p.fitType),
               std::vector<Real>(at(m)),
               std::vector<Real>(at(m))};
  w.poll = &poll;
  for (int i = 0; i < m; ++i) w.x[at(i)] = w.rows[i].x;
  // How far rounding may move the start's sum: a result within that is no worse.
  if (!residuals(w, w.scratch.data())) {
    result.evalError.append("!Overflow");  // a relative residual beyond the range of doubles
    result.end = PolishEnd::StartFailed;
    return result;
  }
  const Real startRounding = measureSum(w, w.scratch.data()).rounding;

  std::vector<Real> point(start.begin(), start.begin() + n);
  std::vector<Real> fvec(at(m)), fjac(at(m) * at(n)), diag(at(n)), qtf(at(n)), wa1(at(n)),
      wa2(at(n)), wa3(at(n)), wa4(at(m));
  std::vector<int> ipvt(at(n));
  const int maxfev = settings.maxEvaluations > 0 ? settings.maxEvaluations : 200 * (n + 1);
  constexpr int kScaleByDerivatives = 1;  // lmder's mode 1: it scales the constants itself
  int nfev = 0, njev = 0;
  result.info = lmder(lmderCallback, &w, m, n, point.data(), fvec.data(), fjac.data(), m,
                      settings.ftol, settings.xtol, settings.gtol, maxfev, diag.data(),
                      kScaleByDerivatives, settings.stepBound, 0, &nfev, &njev, ipvt.data(),
                      qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
  result.evaluations = nfev;
  result.jacobians = njev;
  result.rejectedFaults = w.rejectedFaults;
  result.end = endOfInfo(result.info);

  // Refined only where lmder's tests hold; elsewhere measured where it stopped.
  const bool converged = polishConverged(result.end);
  const Refinement refinement = refine(w, point, converged ? settings.maxRefinements : 0);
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
  const Real sum = blockSumOfSquares(p, program, relative, err);
  if (err.empty() && sum <= result.startSum + startRounding) {
    for (int k = 0; k < n; ++k) run.fitPoint[at(k)] = point[at(k)];
    result.sum = sum;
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
