// Compiling the function as the commands do: the program's problem, the error shown on the
// message row and the function editor's cursor put at the error.
#pragma once

#include "fit/compiler.h"

namespace vexa::fit {

constexpr int SYNTAX_MESSAGE_ROW = 11;  // screen row of the compiler's messages
constexpr int FUNCTION_FIRST_ROW = 14;  // screen row of function line 1 on the main screen

// Writes "SYNTAX ERROR : " and the message of errorCode at column 1 of screen row 11 in colour
// 14, then "    Any key... ", waits for one key (an extended key is read whole) and clears the
// row, leaving colour 3.
void showSyntaxError(int errorCode);

// Compiles text into code with the program's problem. On an error the message is shown, the
// cursor is put at the error's place in the function editor (screen row line + 13, at least
// column 1) and code is empty. Row 11 is cleared in any case. Positions are screen positions:
// the window is expected to be the whole screen, as on the main screen.
void compileFunction(int& errorCode, CompiledFunction& code, const FunctionText& text);

// Where the last command-level compile that failed put the function editor's cursor (screen
// column and row). Returns false when no compile failed since the last call; the command loop
// asks after every command and edits on from there.
bool takeSyntaxErrorCursor(int& column, int& row);

// The usual call: the problem's function lines into the shared functionCode. True when the
// function compiled (infix code; evaluating callers run toPostfix next).
bool compileFunction();

}  // namespace vexa::fit
