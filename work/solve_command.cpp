// The solve command and the interruption dialog.
#include "work/solve_command.h"

#include <cstdint>
#include <string>

#include "fit/compiler.h"
#include "fit/search.h"
#include "help/context_help.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/key_table.h"
#include "work/compile_function.h"
#include "work/constants_screen.h"
#include "work/main_screen.h"
#include "work/number_fields.h"
#include "work/progress_panel.h"
#include "work/search_settings.h"

namespace vexa::work {

using fit::FitType;
using fit::problem;

namespace {

namespace key = platform::key;
using platform::ctrl;

constexpr int kFormColumn = 35;  // the left mark of the form's fields, on rows 19..22

// Where a key that leaves a field of the start-value form goes.
enum class FormStep {
  Next,    // the next field (after the last one, the search)
  Search,  // the search at once, the fields after this one as they are
  Cancel,  // no search
};

constexpr screen::KeyAction<FormStep> kFormKeys[] = {
    {key::Enter, FormStep::Next},
    {key::Down, FormStep::Next},
    {ctrl('N'), FormStep::Search},
    {key::Esc, FormStep::Cancel},
};
constexpr auto kFormLeaveKeys = screen::keysOf(kFormKeys);

// One field of the form at column 35 of row.
FormStep editFormField(Real& value, int row) {
  screen::NumberField field = numberField(kFormColumn, row, 15, 3);
  field.leaveKeys = kFormLeaveKeys;
  const auto* step = screen::findKey(kFormKeys, editNumber(value, field));
  return step != nullptr ? step->action : FormStep::Next;
}

// The start value, the target (solve type) and the range; the range is put in order. Returns
// how the form was left.
FormStep editSearchForm(fit::FitRun& run) {
  FormStep step = editFormField(run.fitPoint[0], 19);
  fit::setSearchStart(problem, run, run.fitPoint[0]);
  if (problem.fitType == FitType::Solve && step == FormStep::Next)
    step = editFormField(problem.solveTarget, 20);
  if (step == FormStep::Next) {
    step = editFormField(problem.searchMin, 21);
    // A range already in order may be kept by leaving the form at its lower end.
    if (!(problem.searchMax > problem.searchMin && step != FormStep::Next))
      step = editFormField(problem.searchMax, 22);
  }
  fit::orderSearchRange(problem);
  return step;
}

void showEvaluationError(std::string_view text) {
  screen::setColour(14);
  screen::gotoXY(1, kPanelMessageRow);
  screen::writeText("ERROR: " + std::string(text) + " \b");
  screen::setColour(3);
}

// '?' in the dialog: the constants screen with the best values seen so far; fit marks cannot
// change there.
void showConstantsDuringSearch(const fit::FitRun& run) {
  for (int k = 0; k < run.fitVarCount; ++k)
    problem.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])].value =
        run.fitBest[static_cast<std::size_t>(k)];
  constantsScreen(false);
}

// The commands of the interruption dialog; the rows without one end it.
constexpr screen::KeyAction<void (*)(fit::FitRun&)> kDialogKeys[] = {
    {key::F1, [](fit::FitRun&) { help::contextHelp(help::kContextMain); }},
    {platform::Key{'?'}, [](fit::FitRun& run) { showConstantsDuringSearch(run); }},
    {ctrl('A'),
     [](fit::FitRun& run) {
       changeNumberFormat();
       showProgress(run);
     }},
    {ctrl('T'), [](fit::FitRun&) { changeIterationLimits(); }},
    {ctrl('N'), nullptr},
    {key::Esc, nullptr},
};

// The interruption dialog: asks until ^N (go on) or Esc (abort); '?', ^A, ^T and F1 run their
// commands meanwhile, and any other key asks again.
fit::PollAnswer interruptionDialog(fit::FitRun& run) {
  platform::Key k;
  for (;;) {
    run.interrupted = true;
    screen::setColour(14);
    screen::writeAt("**INTERRUPT**", 1, kPanelMessageRow);
    screen::gotoXY(1, kPanelPromptRow);
    screen::writeText("^N=Continue, Esc=Abort: \b");
    k = screen::readKey();
    const auto* command = screen::findKey(kDialogKeys, k);
    if (command != nullptr && command->action != nullptr) command->action(run);
    screen::setColour(3);
    screen::gotoXY(21, kPanelPromptRow);
    if (command != nullptr && command->action == nullptr) break;
  }
  run.interrupted = false;
  screen::writeAt(std::string(14, ' '), 1, kPanelMessageRow);
  screen::writeAt(std::string(23, ' '), 1, kPanelPromptRow);
  return k == key::Esc ? fit::PollAnswer::Abort : fit::PollAnswer::GoOn;
}

}  // namespace

bool prepareRun(fit::FitRun& run) {
  if (!fit::prepareSearch(problem, run)) {
    showMessage("No constants marked for fitting. Use the '?' command.   ");
    return false;
  }
  if (!fit::hasDataToFit(problem)) {
    showMessage("No data to fit.");
    return false;
  }
  return true;
}

fit::SearchHooks panelSearchHooks() {
  fit::SearchHooks hooks;
  hooks.progress = [](const fit::FitRun& r) { showProgress(r); };
  hooks.poll = keyboardCheck;
  hooks.evaluationError = [](const fit::FitRun&, std::string_view text) {
    showEvaluationError(text);
  };
  return hooks;
}

void showIterationLimit(std::int32_t iterations, fit::SearchEnd end) {
  if (fit::iterationLimitReached(problem, iterations, end))
    screen::writeAt("** MAXIT EXCEEDED **", 1, kPanelMessageRow);
}

fit::SearchEnd runSearchWithPanel(const fit::Program& program, fit::FitRun& run) {
  showIterationHeader(run);
  const fit::SearchEnd end = fit::runSearch(problem, program, run, panelSearchHooks());
  showIterationLimit(run.iteration, end);
  return end;
}

fit::PollAnswer keyboardCheck(fit::FitRun& run) {
  if (!screen::keyPressed()) return fit::PollAnswer::GoOn;
  screen::readKey();
  return interruptionDialog(run);
}

void solveCommand() {
  // The search runs this program to its end, whatever '?' in the dialog compiles meanwhile.
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  fit::FitRun run;
  const bool functionFit = fit::isFunctionFit(problem.fitType);
  FormStep formEnd = FormStep::Next;
  if (!prepareRun(run)) return;
  if (!functionFit) {
    showIterationHeader(run);
    formEnd = editSearchForm(run);
  }
  if (formEnd != FormStep::Cancel) {
    runSearchWithPanel(*program, run);
    screen::gotoXY(1, kPanelPromptRow);
    screen::writeText("    Any key... ");
    screen::readKey();
  }
  drawFunctionLines();
  fit::keepSearchResult(problem, run);
}

}  // namespace vexa::work
