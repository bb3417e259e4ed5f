// The expression compiler: turns the function text into infix code, keeping the constant table
// up to date, and rewrites infix code into the postfix code the evaluator runs.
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

// The shared code buffer: every command that evaluates compiles the function into it.
extern CompiledFunction functionCode;

// Compiles text (read line after line, blanks and line ends invisible) into infix code. Returns
// 0, or the code of the first syntax error with `where` set to its position and `code` emptied.
// New names take the lowest free slots 1..127 of p's constant table; when none is free the
// compile fails with kTooManyConstants and the table is left as it is. In every case the table
// is brought up to date with rebuildConstantTable (unused slots freed only on success).
// Shows nothing: the commands compile through work/compile_function.h, which shows the error.
int compileText(Problem& p, const FunctionText& text, CompiledFunction& code, ErrorPosition& where);

// Rewrites non-empty infix code in place into postfix code: operands first, each operator after
// its operands, no parentheses.
void toPostfix(CompiledFunction& code);

// Converts a number literal's text (with or without its leading '_') after the repairs of "5.",
// ".5", "-.5" and "1.e3". status is 0 on success; otherwise non-zero and value is 0.
void parseNumberText(std::string_view text, Real& value, int& status) noexcept;

}  // namespace vexa::fit
