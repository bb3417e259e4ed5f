// The expression compiler: turns the function text into the Program the evaluators run, keeping
// the constant table up to date.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "fit/expression_code.h"
#include "fit/problem.h"

namespace vexa::fit {

using FunctionText = std::array<std::string, FUNCTION_LINES>;

// Where a syntax error is: line 1..10 of the function text and column 1..80 of that line
// (column 0 when the text holds no character at all).
struct ErrorPosition {
  int line = 1;
  int column = 0;
};

// Compiles text (read line after line, blanks and line ends invisible) into program. Returns
// 0, or the code of the first syntax error with `where` set to its position and program's code
// emptied (a successful compile never gives an empty code).
// New names take the lowest free slots 1..127 of p's constant table; when none is free the
// compile fails with kTooManyConstants and the table is left as it is. In every case the table
// is brought up to date with rebuildConstantTable (unused slots freed only on success).
// Shows nothing: the commands compile through work/compile_function.h, which shows the error.
int compileText(Problem& p, const FunctionText& text, Program& program, ErrorPosition& where);

// Converts a number literal's text (with or without its leading '_') after the repairs of "5.",
// ".5", "-.5" and "1.e3". status is 0 on success; otherwise non-zero and value is 0.
void parseNumberText(std::string_view text, Real& value, int& status) noexcept;

}  // namespace vexa::fit
