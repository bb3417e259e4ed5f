// The objective of the simplex search.
#include "fit/objective.h"

#include "fit/block_evaluator.h"

namespace vexa::fit {

Real blockSumOfSquares(const Problem& p, const Program& program, bool relative, EvalError& err) {
  // Relative residuals keep the plain difference where the data value is 0.
  const RowRange rows = fittingRows(p);
  return sumOfSquares(p, program, p.data.data() + rows.first, rows.count(),
                      relative ? Residuals::Relative : Residuals::Absolute, err, fittingSigma(p));
}

Real shownForObjective(FitType type, Real objectiveValue) {
  return type == FitType::FindMaximum ? -objectiveValue : objectiveValue;
}

Real objective(Problem& p, const Program& program, FitRun& run, FitPoint& point) {
  setFitConstants(p, run, point);
  ++run.objectiveCount;
  if (isFunctionFit(p.fitType)) {
    run.result =
        blockSumOfSquares(p, program, residualsOf(p.fitType) == Residuals::Relative, run.evalError);
    return run.result;
  }
  Real& x = point[0];
  if (x < p.searchMin) x = p.searchMin;
  if (x > p.searchMax) x = p.searchMax;
  const Real f = evaluateFunction(p, program, x, run.evalError);
  run.result = p.fitType == FitType::FindMaximum ? -f : f;
  return f;
}

}  // namespace vexa::fit
