// The evaluation table.
#include "work/evaluation_table.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/evaluator.h"
#include "fit/solution_report.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/real_format.h"
#include "work/compile_function.h"
#include "work/main_screen.h"
#include "work/number_fields.h"
#include "work/output_channel.h"
#include "work/report_output.h"

namespace vexa::work {

using fit::problem;

namespace {

namespace key = platform::key;
using platform::ctrl;

// A table's x closer to 0 than this share of the range is shown as 0.
constexpr Real kZeroSnap = 1e-8;

// The table ends its last line itself: only the form feed follows on the channel.
constexpr std::string_view kTableEnding = "";

std::string shown(const fit::Problem& p, Real value, int width) {
  return ui::formatReal(value, width, p.realFormat, false);
}

// A field of the message row at the cursor; the cursor ends after the value shown, where the
// next prompt goes.
platform::Key editRowField(Real& value) {
  static constexpr platform::Key kLeaveKeys[] = {ctrl('Y'), key::Esc};
  ui::NumberField field = numberField(0, 0, 10, 14);
  field.leaveKeys = kLeaveKeys;
  const int column = ui::whereX();
  const platform::Key end = editNumber(value, field);
  ui::gotoXY(column + 1 + static_cast<int>(shownNumber(value).size()), kMessageRow);
  return end;
}

// The three fields on the message row. False after Esc (the row is cleared).
bool askRange() {
  const std::string& name = problem.constants[fit::independentSlot].name;
  Real* const values[] = {&problem.evalFrom, &problem.evalTo, &problem.evalSteps};
  const std::string prompts[] = {"Evaluate : from " + name + " = ", "  to " + name + " = ",
                                 "  steps = "};
  for (int i = 0; i < 3; ++i) {
    ui::setColour(14);
    ui::writeText(prompts[i]);
    const platform::Key end = editRowField(*values[i]);
    if (end == key::Esc) {
      clearMessageRow();
      return false;
    }
    if (end == ctrl('Y')) break;  // the remaining fields keep their stored values
  }
  return true;
}

}  // namespace

int tableSteps(Real evalSteps) {
  constexpr Real kMax = std::numeric_limits<std::int16_t>::max();
  constexpr Real kMin = std::numeric_limits<std::int16_t>::min();
  if (!(evalSteps < kMax)) return static_cast<int>(kMax);  // NaN too
  if (evalSteps < kMin) return static_cast<int>(kMin);
  return static_cast<int>(std::lround(evalSteps));
}

void writeEvaluationTable(const fit::Problem& p, const fit::Program& program, int steps,
                          fit::ReportSink& sink) {
  const std::string& name = p.constants[fit::independentSlot].name;
  sink.text("    Function Evaluations");
  sink.lineEnd();
  sink.text("   **********************");
  sink.lineEnd();
  sink.lineEnd();
  fit::writeFunctionText(p, sink);
  if (!fit::writeConstantList(p, sink)) return;
  sink.lineEnd();
  sink.field(name, 14);
  sink.field("f(" + name + ")", 19);
  sink.lineEnd();
  sink.text("       ---------         ---------");
  sink.lineEnd();

  const Real width = p.evalTo - p.evalFrom;
  const Real step = steps > 0 ? width / steps : 0;
  const int count = steps >= 0 ? steps + 1 : 0;
  std::vector<Real> xs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Real x = p.evalFrom + i * step;
    // Rounding noise around zero shows as 0.
    if (width != 0 && std::fabs(x) / std::fabs(width) < kZeroSnap) x = 0;
    xs[static_cast<std::size_t>(i)] = x;
  }
  std::vector<Real> ys(xs.size());
  std::vector<fit::RowFailure> failures;
  fit::evaluateEveryRow(p, program, xs.data(), ys.data(), count, failures);
  auto failure = failures.begin();
  for (int i = 0; i < count; ++i) {
    sink.text(" " + shown(p, xs[static_cast<std::size_t>(i)], 15));
    if (failure != failures.end() && failure->row == i) {
      sink.errorField(failure->error.view(), 18);
      ++failure;
    } else {
      sink.text(" " + shown(p, ys[static_cast<std::size_t>(i)], 17));
    }
    sink.lineEnd();
    if (sink.stopRequested()) break;
  }
  sink.lineEnd();
}

std::string evaluationTableCopy(const fit::Problem& p, const fit::Program& program, int steps) {
  return reportCopy(kTableEnding,
                    [&](fit::ReportSink& sink) { writeEvaluationTable(p, program, steps, sink); });
}

void evaluationTable() {
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  const bool toChannel = problem.outputDestination > 1;
  if (toChannel && openOutputChannel() != kChannelReady) return;
  ui::gotoXY(1, kMessageRow);
  if (!askRange()) {
    if (toChannel) closeOutputChannel();
    return;
  }
  const int steps = tableSteps(problem.evalSteps);
  writeReportCopies(toChannel, kTableEnding, [steps, &program](fit::ReportSink& sink) {
    writeEvaluationTable(problem, *program, steps, sink);
  });
  waitAndRedraw();
}

}  // namespace vexa::work
