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
  const std::uint8_t attr = ui::textAttr;
  ui::setColour(3);
  ui::writeAt(std::string(80, ' '), 1, kMessageRow);
  ui::textAttr = attr;
}

}  // namespace

void showSyntaxError(int errorCode) {
  showMessage("SYNTAX ERROR : " + std::string(fit::syntaxErrorMessage(errorCode)));
}

void compileFunction(int& errorCode, fit::CompiledFunction& code, const fit::FunctionText& text) {
  fit::ErrorPosition where;
  errorCode = fit::compileText(problem, text, code, where);
  if (errorCode != fit::kNoSyntaxError) {
    showSyntaxError(errorCode);
    // An error before any character (an empty text) puts the cursor at the line's start.
    mainScreen.editor = {where.column < 1 ? 1 : where.column, where.line + kFirstLineRow - 1};
    ui::gotoXY(mainScreen.editor.col, mainScreen.editor.row);
  }
  blankMessageRow();
}

bool compileFunction() {
  int errorCode = 0;
  compileFunction(errorCode, fit::functionCode, problem.functionLines);
  return errorCode == fit::kNoSyntaxError && !fit::functionCode.empty();
}

}  // namespace vexa::work
