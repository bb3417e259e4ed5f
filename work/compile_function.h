// Compiling the function as the commands do: the program's problem into a Program, a syntax
// error shown on the message row and the function editor's cursor put at it.
#pragma once

#include <optional>

#include "fit/compiler.h"

namespace vexa::work {

// Writes "SYNTAX ERROR : " and the message of errorCode on the message row in colour 14, then
// "    Any key... ", waits for one key (an extended key is read whole) and clears the row,
// leaving colour 3.
void showSyntaxError(int errorCode);

// Compiles text with the program's problem; errorCode is the compiler's (0 on success). On an
// error the message is shown, the function editor's position (mainScreen.editor) is put at the
// error (screen row line + 13, at least column 1) and there is no program. The message row is
// cleared in any case.
std::optional<fit::Program> compileFunction(const fit::FunctionText& text, int& errorCode);

// The usual call: the problem's function lines.
std::optional<fit::Program> compileFunction();

}  // namespace vexa::work
