// The polish command.
#include "work/polish_command.h"

#include <array>
#include <optional>
#include <string>

#include "core/real_format.h"
#include "fit/polish.h"
#include "fit/polish_report.h"
#include "fit/refine.h"
#include "fit/search.h"
#include "fit/solution_report.h"
#include "fit/uncertainty.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "work/compile_function.h"
#include "work/main_screen.h"
#include "work/output_channel.h"
#include "work/progress_panel.h"
#include "work/report_output.h"
#include "work/solve_command.h"

namespace vexa::work {

using fit::problem;

namespace {

using Values = std::array<Real, fit::MAX_CONSTANTS + 2>;

Values constantValues() {
  Values values{};
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = problem.constants[k].value;
  return values;
}

void restoreConstants(const Values& values) {
  for (std::size_t k = 0; k < values.size(); ++k) problem.constants[k].value = values[k];
}

// The progress line on the message row while a polish runs.
void showPolishProgress(int evaluations, Real lowestSum) {
  std::string text = "Polishing (Esc stops): " + std::to_string(evaluations) + " evaluations";
  if (evaluations > 0) text += ", SSQ err = " + core::panelNumber(lowestSum, problem.realFormat);
  text.resize(79, ' ');
  screen::setColour(14);
  screen::writeAt(text, 1, kMessageRow);
  screen::setColour(3);
}

// The polish's poll: the progress line, and true when Esc was pressed; other keys are dropped.
bool polishPoll(int evaluations, Real lowestSum) {
  showPolishProgress(evaluations, lowestSum);
  if (!screen::keyPressed()) return false;
  return screen::readKey() == platform::key::Esc;
}

// Whether the problem can be polished at all; if not, the message row says why.
bool polishable() {
  if (!fit::isFunctionFit(problem.fitType)) {
    showMessage("F2 polishes the fits only: types 0 and 1 (see ^U).");
    return false;
  }
  if (!fit::polishAvailable()) {
    showMessage("The polish is not in this build of Vexa (it needs MINPACK).");
    return false;
  }
  return true;
}

}  // namespace

void polishCommand() {
  if (!polishable()) return;
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  fit::FitRun run;
  if (!prepareRun(run)) return;
  const Values before = constantValues();

  fit::RefineHooks hooks;
  hooks.polish = polishPoll;
  hooks.searchStarting = [&run] {
    clearMessageRow();
    showIterationHeader(run);
  };
  hooks.search = panelSearchHooks();
  showPolishProgress(0, 0);
  const fit::RefineResult refined = fit::refineFit(problem, *program, run, hooks);
  if (refined.searched && !refined.interrupted()) {
    clearMessageRow();  // the second polish's progress line is over
    showIterationLimit(refined.search.iteration, refined.searchEnd);
    screen::gotoXY(1, kPanelPromptRow);
    screen::writeText("    Any key... ");
    screen::readKey();
  }
  clearMessageRow();
  if (refined.interrupted()) {
    restoreConstants(before);
    drawFunctionLines();
    showMessage("Polish stopped: the constants are as they were before it.");
    return;
  }

  const fit::RefinedFit report{refined,
                               fit::polishedUncertainties(problem, *program, run, refined.polish)};
  // The polish has been kept, as ^N keeps its result: a copy given up at the channel's question
  // (or one the channel cannot take) still leaves the report on the screen.
  const bool toChannel = problem.outputDestination > 1 && openOutputChannel() == kChannelReady;
  writeReportCopies(toChannel, fit::kReportEnding, [&](fit::ReportSink& sink) {
    fit::writeReport(problem, *program, sink);
    fit::writePolishReport(problem, run, report, sink);
  });
  waitAndRedraw();
}

}  // namespace vexa::work
