// The evaluation table as a report.
#include "fit/table_report.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/real_format.h"
#include "fit/block_evaluator.h"
#include "fit/solution_report.h"

namespace vexa::fit {

namespace {

// A table's x closer to 0 than this share of the range is shown as 0.
constexpr Real kZeroSnap = 1e-8;

std::string shown(const Problem& p, Real value, int width) {
  // Trailing zeros are kept, so the numbers of a column keep their decimals.
  return core::formatReal(value, width, p.realFormat, false);
}

}  // namespace

int tableSteps(Real evalSteps) {
  constexpr Real kMax = std::numeric_limits<std::int16_t>::max();
  constexpr Real kMin = std::numeric_limits<std::int16_t>::min();
  // Both limits are tested before rounding, so lround only sees values that fit: 40000 gives
  // 32767, -40000 gives -32768, 2.5 rounds to 3.
  if (!(evalSteps < kMax)) return static_cast<int>(kMax);  // NaN too
  if (evalSteps < kMin) return static_cast<int>(kMin);
  return static_cast<int>(std::lround(evalSteps));
}

void writeEvaluationTable(const Problem& p, const Program& program, int steps, ReportSink& sink) {
  const std::string& name = p.constants[independentSlot].name;
  sink.text("    Function Evaluations");
  sink.lineEnd();
  sink.text("   **********************");
  sink.lineEnd();
  sink.lineEnd();
  writeFunctionText(p, sink);
  if (!writeConstantList(p, sink)) return;
  sink.lineEnd();
  sink.field(name, 14);
  sink.field("f(" + name + ")", 19);
  sink.lineEnd();
  sink.text("       ---------         ---------");
  sink.lineEnd();

  const Real width = p.evalTo - p.evalFrom;
  // From 0 to 10 in 4 steps the step is 2.5 and there are 5 rows, both ends included. Zero steps
  // avoid the division and give one row at evalFrom; a negative number gives none.
  const Real step = steps > 0 ? width / steps : 0;
  const int count = steps >= 0 ? steps + 1 : 0;
  std::vector<Real> xs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Multiplied out from evalFrom for each row, so that rounding errors do not add up down the
    // table.
    Real x = p.evalFrom + i * step;
    // Rounding noise around zero shows as 0.
    if (width != 0 && std::fabs(x) / std::fabs(width) < kZeroSnap) x = 0;
    // The function is evaluated at the snapped x too, so the row shows f(0).
    xs[static_cast<std::size_t>(i)] = x;
  }
  std::vector<Real> ys(xs.size());
  std::vector<RowFailure> failures;
  evaluateEveryRow(p, program, xs.data(), ys.data(), count, failures);
  // One pass over the failures is enough only while they are in ascending row order.
  auto failure = failures.begin();
  for (int i = 0; i < count; ++i) {
    sink.text(" " + shown(p, xs[static_cast<std::size_t>(i)], 15));
    if (failure != failures.end() && failure->row == i) {
      // 18 columns, as wide as the space and 17-column value of a good row.
      sink.errorField(failure->error.view(), 18);
      ++failure;
    } else {
      sink.text(" " + shown(p, ys[static_cast<std::size_t>(i)], 17));
    }
    sink.lineEnd();
    if (sink.stopRequested()) break;
  }
  // Written after a stop among the rows as well.
  sink.lineEnd();
}

std::string evaluationTableCopy(const Problem& p, const Program& program, int steps) {
  return reportCopy(kTableEnding,
                    [&](ReportSink& sink) { writeEvaluationTable(p, program, steps, sink); });
}

}  // namespace vexa::fit
