// The evaluation table.
#include "work/evaluation_table.h"

#include <string>

#include "fit/table_report.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/fields.h"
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

// A field of the message row at the cursor; the cursor ends after the value shown, where the
// next prompt goes.
platform::Key editRowField(Real& value) {
  static constexpr platform::Key kLeaveKeys[] = {ctrl('Y'), key::Esc};
  screen::NumberField field = numberField(0, 0, 10, 14);
  field.leaveKeys = kLeaveKeys;
  const int column = screen::whereX();
  const platform::Key end = editNumber(value, field);
  screen::gotoXY(column + 1 + static_cast<int>(core::shownNumber(value, problem.realFormat).size()),
                 kMessageRow);
  return end;
}

// The three fields on the message row. False after Esc (the row is cleared).
bool askRange() {
  const std::string& name = problem.constants[fit::independentSlot].name;
  Real* const values[] = {&problem.evalFrom, &problem.evalTo, &problem.evalSteps};
  const std::string prompts[] = {"Evaluate : from " + name + " = ", "  to " + name + " = ",
                                 "  steps = "};
  for (int i = 0; i < 3; ++i) {
    screen::setColour(14);
    screen::writeText(prompts[i]);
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

void evaluationTable() {
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  const bool toChannel = problem.outputDestination > 1;
  if (toChannel && openOutputChannel() != kChannelReady) return;
  screen::gotoXY(1, kMessageRow);
  if (!askRange()) {
    if (toChannel) closeOutputChannel();
    return;
  }
  const int steps = fit::tableSteps(problem.evalSteps);
  writeReportCopies(toChannel, fit::kTableEnding, [steps, &program](fit::ReportSink& sink) {
    fit::writeEvaluationTable(problem, *program, steps, sink);
  });
  waitAndRedraw();
}

}  // namespace vexa::work
