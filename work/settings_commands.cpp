// Settings commands of the main screen: type of fit, output destination, independent variable;
// the ^P panel and the quit question.
#include "work/settings_commands.h"

#include "core/text.h"
#include "fit/problem.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "work/main_screen.h"

namespace vexa::work {

using fit::problem;

using core::lowerCase;

void nextFitType() {
  // The type is stepped as a number and wrapped at kFitTypeCount, so the last type is followed by
  // value 0. This needs the enumerators to run from 0 without gaps.
  problem.fitType =
      static_cast<fit::FitType>((static_cast<int>(problem.fitType) + 1) % fit::kFitTypeCount);
  screen::setColour(12);
  screen::writeAt(fit::fitTypeText(problem.fitType), 20, 3);
}

void nextOutputDestination() {
  // Destinations run from 1 to 3, not from 0: 1 gives 2, 2 gives 3, and 3 % 3 + 1 gives 1 again.
  problem.outputDestination = problem.outputDestination % 3 + 1;
  screen::setColour(12);
  screen::writeAt(destinationName(problem.outputDestination), 20, 4);
}

std::string cleanVariableName(const std::string& typed) {
  std::string name;
  for (char c : typed) {
    // Lowering comes before the test, so a capital is judged and kept as its small letter.
    c = lowerCase(c);
    if (fit::isVariableCharacter(c)) name += c;
  }
  // The whole filtered name is checked before it is cut. The empty result tells
  // changeIndependentVariable to keep the old name.
  if (!fit::isVariableName(name)) return {};
  return name.substr(0, fit::kMaxNameLength);
}

void changeIndependentVariable() {
  screen::setColour(14);
  screen::gotoXY(2, kMessageRow);
  screen::writeText("Change independent variable to : ");
  const std::string name = cleanVariableName(screen::readLine());
  // A reference into the constant table, so the assignment below renames the slot itself and
  // leaves its value alone.
  std::string& current = problem.constants[fit::independentSlot].name;
  if (!name.empty() && name != current) current = name;
  clearMessageRow();
  drawFunctionLabel();
}

void showCommandPanel() {
  static constexpr const char* kPanel[] = {
      "        **** Some additional commands ****",
      "^B = Beginning of line.    ^I = Insert/Typeover.       Home, End = of f()",
      "^E = End of line.          ^J = Compress rest.         Arrow keys to move",
      "^F = Find character.       ^V = Set indep variable",
      "Del = Delete char.         ^X = Delete Line.           Any key..",
  };
  screen::setColour(3);
  // The bound must match the number of lines in kPanel; they fill rows 19 to 23.
  for (int i = 0; i < 5; ++i) {
    screen::gotoXY(1, 19 + i);
    screen::writeText(kPanel[i]);
    screen::clearToEol();
  }
  screen::readKey();
  drawFunctionLines(6, 10);
}

bool confirmQuit() {
  screen::setColour(14);
  screen::gotoXY(1, kMessageRow);
  screen::writeText("Quit. Are you sure? (Y/N) :  \b");
  // After Y the question stays on the screen; only a refusal clears the row.
  if (screen::readYesNo() == 'Y') return true;
  clearMessageRow();
  return false;
}

}  // namespace vexa::work
