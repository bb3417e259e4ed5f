// The Levenberg-Marquardt polish of a fit: MINPACK's lmder on the residuals of the fit type
// (relative for the normalised fit, plain for the absolute one), started from the constants'
// values, with the exact derivatives of fit/gradient.h, and finished by Gauss-Newton steps
// that take the constants as far as the arithmetic resolves them. A build without MINPACK has no
// polish and says so (PolishEnd::NotBuilt).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fit_run.h"
#include "fit/problem.h"
#include "fit/scaled_svd.h"

namespace vexa::fit {

// How a polish ended. From SumConverged to OrthogonalToRounding these are lmder's own ends, in
// the order of its info codes 1..8.
enum class PolishEnd : std::uint8_t {
  NotBuilt,              // this build has no MINPACK
  NotAFit,               // not one of the two function fits, or no marked constants
  TooFewRows,            // the fitting block has fewer rows than there are variables
  StartFailed,           // the function fails at the start point (evalError holds its text)
  ImproperInput,         // 0: lmder refused its arguments
  SumConverged,          // 1: actual and predicted relative reductions of the sum below ftol
  PointConverged,        // 2: relative change of the constants below xtol
  SumAndPointConverged,  // 3: both of these
  Orthogonal,            // 4: the residuals are orthogonal to every derivative within gtol
  EvaluationLimit,       // 5: maxEvaluations residual evaluations were used up
  NoFurtherReduction,    // 6: the sum cannot be reduced further in this arithmetic
  NoFurtherChange,       // 7: the constants cannot be improved further in this arithmetic
  OrthogonalToRounding,  // 8: the residuals are orthogonal to the derivatives to rounding
  DerivativesNotFinite,  // the derivatives are infinite or not a number at an accepted point
  FaultBarrier,   // lmder stopped short of a minimum, against points where the function fails
  Undetermined,   // lmder converged where J^T J is singular: the constants are not determined
  NotStationary,  // lmder's tests hold, but the residuals are not orthogonal to the derivatives
  Interrupted,    // the poll asked to stop
};

// The end in words, such as "converged: the sum of squares changes by less than ftol".
const char* polishEndText(PolishEnd end);

// True for the ends at a minimum of the sum of squares that determines the constants.
bool polishConverged(PolishEnd end);

// True when this build has the polish.
bool polishAvailable();

// lmder's stopping tests and its first step. The defaults let it run until the sum of squares
// stops shrinking by more than rounding; the Gauss-Newton steps after it go further.
struct PolishSettings {
  Real ftol = 0;           // relative reduction of the sum of squares
  Real xtol = 1e-15;       // relative change of the scaled constants
  Real gtol = 0;           // cosine between the residuals and each derivative
  int maxEvaluations = 0;  // residual evaluations; 0 means 200 * (variables + 1)
  Real stepBound = 1;      // lmder's factor: the first step's bound, relative to the point
  int maxRefinements = 8;  // Gauss-Newton steps after lmder
};

struct PolishResult {
  PolishEnd end = PolishEnd::NotBuilt;
  int info = 0;             // lmder's code (negative when the polish stopped it)
  int evaluations = 0;      // residual evaluations by lmder
  int jacobians = 0;        // evaluations of the derivatives by lmder: one per iteration
  int refinements = 0;      // Gauss-Newton steps taken after lmder
  int rejectedFaults = 0;   // trial points at which the function failed, taken as rejected steps
  bool rowAtATime = false;  // more rows than J is formed for: MINPACK's lmstr ran, not lmder
  // With rowAtATime: R of J's QR decomposition at the result (n x n, column k at [k * n]), as
  // the uncertainties there take it (fit/uncertainty.h); empty when the start stood.
  std::vector<Real> triangle;
  // Without rowAtATime: J at the result (m x n, column k at [k * m]), the sum of squares of
  // the residuals it came with and J's decomposition, as the uncertainties there take them;
  // empty when the start stood or the derivatives failed there.
  std::vector<Real> jacobian;
  Real jacobianSum = 0;
  ScaledSvd decomposition;
  Real startSum = 0;  // the sum of squares at the start
  Real sum = 0;       // the sum of squares at the result
  // The largest cosine between the residuals and a derivative at the result: 0 at an exact
  // minimum, so the smaller the closer (not set when the polish did not run).
  Real orthogonality = 0;
  EvalError evalError;  // StartFailed: the evaluator's text
};

// Asked after every evaluation of the residuals, with the evaluations so far and the lowest sum
// of squares among them; true stops the polish (PolishEnd::Interrupted).
using PolishPoll = std::function<bool(int evaluations, Real lowestSum)>;

// Polishes a fit of p's type over its fitting block, starting from run.fitPoint (run's variables
// set by collectFitVariables). On return run.fitPoint (and fitBest), the constants and
// run.result (and shownValue) hold the best point found and its sum of squares as the
// objective measures it; that is never above the start's by more than rounding, since the start
// is kept when the polish does not improve on it. program is the compiled function.
PolishResult polishFit(Problem& p, const Program& program, FitRun& run,
                       const PolishSettings& settings = {}, const PolishPoll& poll = {});

}  // namespace vexa::fit
