// Settings commands of the main screen: number format, iteration limit and tolerance, type of
// fit, output destination, independent variable; the ^P panel and the quit question.
#include "app/settings_commands.h"

#include <cmath>

#include "fit/problem.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "work/main_screen.h"

namespace vexa::app {

using work::clearMessageRow;
using work::destinationName;
using work::drawFunctionLabel;
using work::drawFunctionLines;
using work::drawSettings;
using work::formatKindName;
using work::MESSAGE_ROW;

using fit::problem;

using platform::ctrl;
using platform::lowerCase;

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// Reads one or two keys. A digit sets the decimals and ^A steps the kind; after any first key but
// ^A a second is read, which counts only if it is ^A. So "4" then ^A changes both, and ^A alone
// leaves the decimals.
void changeNumberFormat() {
  ui::gotoXY(20, 6);
  ui::setColour(12);
  const std::uint8_t first = ui::readKeyFlush();
  if (isDigit(first)) {
    problem.realFormat.decimals = static_cast<std::int16_t>(first - '0');
    ui::writeText(std::string(1, static_cast<char>(first)));
  }
  bool stepKind = first == ctrl('A');
  if (!stepKind) stepKind = ui::readKeyFlush() == ctrl('A');
  if (stepKind) {
    // Cycles through the three kinds: 0, 1, 2 and back to 0.
    const int next = (static_cast<int>(problem.realFormat.kind) + 1) % 3;
    problem.realFormat.kind = static_cast<ui::RealKind>(next);
    ui::writeAt(formatKindName(next), 34, 6);
  }
}

void changeIterationLimits() {
  ui::gotoXY(20, 5);
  ui::setColour(12);
  std::uint8_t c = ui::readKeyFlush();
  // A first key other than 1 to 9 keeps the old limit, so a typed limit is never 0.
  if (c >= '1' && c <= '9') {
    // The six blanks wipe the rest of the old number, and the six backspaces return the cursor to
    // just after the first digit.
    ui::writeText(std::string(1, static_cast<char>(c)) + "      \b\b\b\b\b\b");
    std::int32_t limit = c - '0';
    // Takes at most seven digits, so the limit stays within 9999999 and fits 32 bits. Typing 2, 5,
    // 0 gives 2, 25, 250. The key that ends a shorter number is used up here and does not reach
    // the tolerance.
    for (int digits = 1; digits < 7; ++digits) {
      c = ui::readKeyFlush();
      if (!isDigit(c)) break;
      ui::writeChar(static_cast<char>(c));
      limit = limit * 10 + (c - '0');
    }
    problem.maxIter = limit;
  }
  ui::gotoXY(31, 5);
  c = ui::readKeyFlush();
  if (isDigit(c)) {
    problem.tolDigit = static_cast<char>(c);
    // The digit is a negative power of ten: 5 gives 0.00001 and 0 gives 1. Any other key leaves
    // the tolerance alone.
    problem.tol = std::pow(10.0, -(c - '0'));
  }
  drawSettings();
}

void nextFitType() {
  problem.fitType =
      static_cast<fit::FitType>((static_cast<int>(problem.fitType) + 1) % fit::FIT_TYPE_COUNT);
  ui::setColour(12);
  ui::writeAt(fit::fitTypeText(problem.fitType), 20, 3);
}

void nextOutputDestination() {
  // Destinations count from 1, so the remainder is taken before adding: 1 to 2, 2 to 3, 3 to 1.
  problem.outputDestination = problem.outputDestination % 3 + 1;
  ui::setColour(12);
  ui::writeAt(destinationName(problem.outputDestination), 20, 4);
}

// Drops everything but letters and digits, then requires a leading letter: "X-1" becomes "x1",
// while "2x" gives an empty name.
std::string cleanVariableName(const std::string& typed) {
  std::string name;
  for (char c : typed) {
    c = lowerCase(c);
    if ((c >= 'a' && c <= 'z') || isDigit(c)) name += c;
  }
  if (name.empty() || !(name[0] >= 'a' && name[0] <= 'z')) return {};
  return name.substr(0, fit::MAX_NAME_LENGTH);
}

void changeIndependentVariable() {
  ui::setColour(14);
  ui::gotoXY(2, MESSAGE_ROW);
  ui::writeText("Change independent variable to : ");
  const std::string name = cleanVariableName(ui::readLine());
  std::string& current = problem.constants[fit::independentSlot].name;
  // An empty name, from blank or unusable input, keeps the current variable.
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
  ui::setColour(3);
  for (int i = 0; i < 5; ++i) {
    ui::gotoXY(1, 19 + i);
    ui::writeText(kPanel[i]);
    ui::clearToEol();
  }
  ui::readKeyFlush();
  drawFunctionLines(6, 10);
}

// Anything but Y clears the question and returns to the program; after Y it stays on the screen.
bool confirmQuit() {
  ui::setColour(14);
  ui::gotoXY(1, MESSAGE_ROW);
  ui::writeText("Quit. Are you sure? (Y/N) :  \b");
  if (ui::readYesNo() == 'Y') return true;
  clearMessageRow();
  return false;
}

}  // namespace vexa::app
