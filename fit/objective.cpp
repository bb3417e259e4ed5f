// The objective of the simplex search.
#include "fit/objective.h"

#include <algorithm>
#include <span>
#include <vector>

#include "fit/block_evaluator.h"

namespace vexa::fit {

// Up to kChunkedRows rows are summed in one pass. Beyond that, chunk boundaries depend on n alone,
// so the order of the additions, and with it the rounding, is the same for any number of threads.
Real fitSumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                     Residuals kind, EvalError& err, const Real* sigma, RowThreads* threads) {
  if (n <= kChunkedRows) return sumOfSquares(f, p, rows, n, kind, err, sigma);
  struct Part {
    Real sum = 0;
    EvalError err;
  };
  // Each chunk writes only its own Part, so the workers need no lock.
  std::vector<Part> parts(static_cast<std::size_t>(chunkCount(n)));
  forEachChunk(threads, chunkCount(n), [&](int chunk, int) {
    const int first = chunk * kChunkRows;
    Part& part = parts[static_cast<std::size_t>(chunk)];
    part.sum = sumOfSquares(f, p, rows + first, std::min(kChunkRows, n - first), kind, part.err,
                            sigma == nullptr ? nullptr : sigma + first);
  });
  // In chunk order, up to the first chunk with an evaluation error, as the rows would be.
  err.clear();
  Real sum = 0;
  for (const Part& part : parts) {
    sum = sum + part.sum;
    // The failing chunk's partial sum is already added here; later chunks may have run too, but
    // their sums and errors are dropped.
    if (!part.err.empty()) {
      err = part.err;
      break;
    }
  }
  return sum;
}

Real blockSumOfSquares(const Problem& p, const Program& program, bool relative, EvalError& err,
                       RowThreads* threads) {
  // Relative residuals keep the plain difference where the data value is 0.
  const RowRange rows = fittingRows(p);
  // The sigma pointer is indexed in step with the rows passed, so its element 0 must belong to row
  // rows.first.
  return fitSumOfSquares(preparedFunction(program), p, p.data.data() + rows.first, rows.count(),
                         relative ? Residuals::Relative : Residuals::Absolute, err, fittingSigma(p),
                         threads);
}

Real shownForObjective(FitType type, Real objectiveValue) {
  return type == FitType::FindMaximum ? -objectiveValue : objectiveValue;
}

const PreparedFunction& searchFunction(const Problem& p, const Program& program, FitRun& run) {
  SearchFunction& s = run.function;
  const auto moving = std::span(run.fitVarSlot).first(static_cast<std::size_t>(run.fitVarCount));
  // Reuse needs the same code, the same moving slots in the same order and unchanged fixed inputs.
  // The counts are compared before the slots, so std::equal compares lists of one length.
  if (!s.made || s.code != program.code || s.movingCount != run.fitVarCount ||
      !std::equal(moving.begin(), moving.end(), s.moving.begin()) || !s.fixed.inputsUnchanged(p)) {
    if (!s.f) s.f.emplace();
    specialiseForSearch(preparedFunction(program), p, moving, *s.f, s.fixed);
    s.code = program.code;
    std::copy(moving.begin(), moving.end(), s.moving.begin());
    s.movingCount = run.fitVarCount;
    s.made = true;
  }
  // The reference points into run.function, so a later remake changes the function it refers to.
  return *s.f;
}

Real objective(Problem& p, const Program& program, FitRun& run, FitPoint& point) {
  setFitConstants(p, run, point);
  ++run.objectiveCount;
  if (isFunctionFit(p.fitType)) {
    const RowRange rows = fittingRows(p);
    run.result = fitSumOfSquares(searchFunction(p, program, run), p, p.data.data() + rows.first,
                                 rows.count(), residualsOf(p.fitType), run.evalError,
                                 fittingSigma(p), run.rowThreads);
    return run.result;
  }
  Real& x = point[0];
  // With bounds 0 and 10, a coordinate of 12 becomes 10; a NaN fails both comparisons and stays.
  if (x < p.searchMin) x = p.searchMin;
  if (x > p.searchMax) x = p.searchMax;
  const Real f = evaluateFunction(p, program, x, run.evalError);
  // For a maximum with f = 3, run.result becomes -3 while 3 is returned.
  run.result = p.fitType == FitType::FindMaximum ? -f : f;
  return f;
}

}  // namespace vexa::fit
