// The objective of the simplex search.
#include "fit/objective.h"

namespace vexa::fit {

Real blockSumOfSquares(const Problem& p, const CompiledFunction& postfix, bool relative,
                       EvalError& err) {
  const RowRange rows = fittingRows(p);
  Real sum = 0;
  err.clear();
  for (int i = rows.first; i <= rows.last; ++i) {
    const DataPair& d = p.data[static_cast<std::size_t>(i)];
    Real r = evaluateFunction(p, postfix, d.x, err) - d.y;
    if (!err.empty()) break;
    // A row whose value is 0 keeps the plain difference in the normalised fit.
    if (relative && d.y != 0) r /= d.y;
    sum += r * r;
  }
  return sum;
}

Real shownForObjective(FitType type, Real objectiveValue) {
  return type == FitType::FindMaximum ? -objectiveValue : objectiveValue;
}

Real objective(Problem& p, const CompiledFunction& postfix, FitRun& run, FitPoint& point) {
  for (int k = 0; k < run.fitVarCount; ++k)
    p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])].value =
        point[static_cast<std::size_t>(k)];
  ++run.objectiveCount;
  if (isFunctionFit(p.fitType)) {
    run.result = blockSumOfSquares(p, postfix, p.fitType == FitType::NormalisedFit, run.evalError);
    return run.result;
  }
  Real& x = point[0];
  if (x < p.searchMin) x = p.searchMin;
  if (x > p.searchMax) x = p.searchMax;
  const Real f = evaluateFunction(p, postfix, x, run.evalError);
  run.result = p.fitType == FitType::FindMaximum ? -f : f;
  return f;
}

}  // namespace vexa::fit
