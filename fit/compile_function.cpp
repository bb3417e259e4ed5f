// The command-level compile: the pure compiler plus the message row and the editor cursor.
#include "fit/compile_function.h"

#include <string>

#include "screen/console.h"

namespace vexa::fit {
namespace {

// The editor position of the last failed compile, until the command loop takes it.
bool g_errorCursorSet = false;
int g_errorColumn = 1;
int g_errorRow = FUNCTION_FIRST_ROW;

// Screen positions made relative to the current text window (the console works in window
// positions; on the main screen the window is the whole screen).
void gotoScreen(int column, int row) {
  const ui::Window w = ui::currentWindow();
  ui::gotoXY(column - w.left + 1, row - w.top + 1);
}

// Blanks the message row in colour 3 without moving the cursor or changing the colour.
void clearMessageRow() {
  const ui::Window w = ui::currentWindow();
  const std::uint8_t attr = ui::textAttr;
  ui::setColour(3);
  ui::writeAt(std::string(platform::SCREEN_COLUMNS, ' '), 2 - w.left,
              SYNTAX_MESSAGE_ROW - w.top + 1);
  ui::textAttr = attr;
}

}  // namespace

void showSyntaxError(int errorCode) {
  gotoScreen(1, SYNTAX_MESSAGE_ROW);
  ui::setColour(14);
  std::string text = "SYNTAX ERROR : ";
  text += syntaxErrorMessage(errorCode);
  ui::writeText(text);
  ui::writeText("    Any key... \b");
  ui::readKeyFlush();
  ui::setColour(3);
  gotoScreen(1, SYNTAX_MESSAGE_ROW);
  ui::clearToEol();
}

void compileFunction(int& errorCode, CompiledFunction& code, const FunctionText& text) {
  ErrorPosition where;
  errorCode = compileFunction(problem, text, code, where);
  if (errorCode != NO_SYNTAX_ERROR) {
    showSyntaxError(errorCode);
    // An error before any character (an empty text) puts the cursor at the line's start.
    g_errorColumn = where.column < 1 ? 1 : where.column;
    g_errorRow = where.line + FUNCTION_FIRST_ROW - 1;
    g_errorCursorSet = true;
    gotoScreen(g_errorColumn, g_errorRow);
  }
  clearMessageRow();
}

bool takeSyntaxErrorCursor(int& column, int& row) {
  if (!g_errorCursorSet) return false;
  g_errorCursorSet = false;
  column = g_errorColumn;
  row = g_errorRow;
  return true;
}

bool compileFunction() {
  int errorCode = 0;
  compileFunction(errorCode, functionCode, problem.functionLines);
  return errorCode == NO_SYNTAX_ERROR && !functionCode.empty();
}

}  // namespace vexa::fit
