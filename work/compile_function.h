// Compiling the function as the commands do: the program's problem into the shared code
// buffer, a syntax error shown on the message row and the function editor's cursor put at it.
#pragma once

#include "fit/compiler.h"

namespace vexa::work {

// Writes "SYNTAX ERROR : " and the message of errorCode on the message row in colour 14, then
// "    Any key... ", waits for one key (an extended key is read whole) and clears the row,
// leaving colour 3.
void showSyntaxError(int errorCode);

// Compiles text into code with the program's problem. On an error the message is shown, the
// function editor's position (mainScreen.editor) is put at the error (screen row line + 13, at
// least column 1) and code is empty. The message row is cleared in any case.
void compileFunction(int& errorCode, fit::CompiledFunction& code, const fit::FunctionText& text);

// The usual call: the problem's function lines into the shared functionCode. True when the
// function compiled to a non-empty code (infix; evaluating callers run toPostfix next).
bool compileFunction();

}  // namespace vexa::work
