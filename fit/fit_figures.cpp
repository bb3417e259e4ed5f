// The fit's figures from its uncertainties and its data.
#include "fit/fit_figures.h"

#include <cmath>
#include <limits>

#include "fit/block_evaluator.h"
#include "fit/objective.h"

#ifdef VEXA_HAVE_BOOST_MATH
#include <boost/math/distributions/students_t.hpp>
#endif

namespace vexa::fit {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The weighted total sum of squares of the fitting block's y about their weighted mean, each
// row weighted as its residual is: its deviation over sigma, and over y for a relative residual.
Real totalSumOfSquares(const Problem& p) {
  const RowRange rows = fittingRows(p);
  const Real* sigma = fittingSigma(p);
  const Residuals kind = residualsOf(p.fitType);
  auto divisor = [&](int i) {
    const Real y = p.data[at(rows.first + i)].y;
    return (dividesBy(y, kind) ? y : 1) * (sigma == nullptr ? 1 : sigma[i]);
  };
  Real weights = 0, weighted = 0;
  for (int i = 0; i < rows.count(); ++i) {
    const Real d = divisor(i);
    weights += 1 / (d * d);
    weighted += p.data[at(rows.first + i)].y / (d * d);
  }
  const Real mean = weighted / weights;
  Real total = 0;
  for (int i = 0; i < rows.count(); ++i) {
    const Real deviation = (p.data[at(rows.first + i)].y - mean) / divisor(i);
    total += deviation * deviation;
  }
  return total;
}

}  // namespace

#ifdef VEXA_HAVE_BOOST_MATH

bool confidenceIntervalsAvailable() { return true; }

Real studentT(Real level, int degrees) {
  if (degrees < 1 || !(level > 0 && level < 1)) return 0;
  // Many fits of a run have the same degrees of freedom (--fit-lines, a directory of problems),
  // and the quantile costs as much as a small fit: the last one asked for is kept, per thread.
  thread_local Real lastLevel = 0;
  thread_local int lastDegrees = 0;
  thread_local Real lastQuantile = 0;
  if (level == lastLevel && degrees == lastDegrees) return lastQuantile;
  Real quantile = 0;
  try {
    const boost::math::students_t_distribution<Real> t(degrees);
    quantile = boost::math::quantile(boost::math::complement(t, (1 - level) / 2));
  } catch (const std::exception&) {
    return 0;
  }
  lastLevel = level;
  lastDegrees = degrees;
  lastQuantile = quantile;
  return quantile;
}

#else

bool confidenceIntervalsAvailable() { return false; }
Real studentT(Real, int) { return 0; }

#endif

FitFigures fitFigures(const Problem& p, const Uncertainties& u, const int* slots) {
  FitFigures f;
  f.weighted = !p.sigma.empty();
  f.sumOfSquares = u.sumOfSquares;
  f.degreesOfFreedom = u.rows - u.variables;
  if (f.degreesOfFreedom > 0) f.reducedSum = f.sumOfSquares / f.degreesOfFreedom;
  const Real total = totalSumOfSquares(p);
  f.rSquared = total > 0 ? 1 - f.sumOfSquares / total : std::numeric_limits<Real>::quiet_NaN();
  if (u.status != CovarianceStatus::Computed) return f;
  f.tQuantile = studentT(kConfidenceLevel, f.degreesOfFreedom);
  if (f.tQuantile == 0) return f;
  f.intervals = true;
  for (int k = 0; k < u.variables; ++k) {
    const Real value = p.constants[at(slots[k])].value;
    const Real half = f.tQuantile * u.standardError[at(k)];
    f.low[at(k)] = value - half;
    f.high[at(k)] = value + half;
  }
  return f;
}

}  // namespace vexa::fit
