// The command-level compile: the pure compiler plus the message row and the editor cursor.
#include "work/compile_function.h"

#include <string>

#include "screen/console.h"
#include "work/main_screen.h"

namespace vexa::work {

using fit::problem;

namespace {

// Blanks the message row without moving the cursor or changing the colour, so that a cursor
// put at a syntax error stays there.
void blankMessageRow() {
  const std::uint8_t attr = screen::textAttr;
  screen::setColour(3);
  screen::writeAt(std::string(80, ' '), 1, kMessageRow);
  screen::textAttr = attr;
}

}  // namespace

void showSyntaxError(int errorCode) {
  showMessage("SYNTAX ERROR : " + std::string(fit::syntaxErrorMessage(errorCode)));
}

std::optional<fit::Program> compileFunction(const fit::FunctionText& text, int& errorCode) {
  fit::ErrorPosition where;
  fit::Program program;
  errorCode = fit::compileText(problem, text, program, where);
  if (errorCode != fit::kNoSyntaxError) {
    showSyntaxError(errorCode);
    // An error before any character (an empty text) puts the cursor at the line's start.
    mainScreen.editor = {where.column < 1 ? 1 : where.column, where.line + kFirstLineRow - 1};
    screen::gotoXY(mainScreen.editor.col, mainScreen.editor.row);
  }
  blankMessageRow();
  if (errorCode != fit::kNoSyntaxError) return std::nullopt;
  return program;
}

std::optional<fit::Program> compileFunction() {
  int errorCode = 0;
  return compileFunction(problem.functionLines, errorCode);
}

}  // namespace vexa::work
