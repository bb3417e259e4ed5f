// The compiler's two stages, for the compiler and its tests alone: the text into infix code
// (operators where the text has them, parentheses kept), and infix code rewritten into postfix.
// Everything else takes the Program that compileText makes of both.
#pragma once

#include <string>

#include "fit/compiler.h"

namespace vexa::fit {

// compileText's first stage: the same errors, positions and constant-table upkeep, with the
// code in infix order (emptied on an error).
int compileInfix(Problem& p, const FunctionText& text, std::string& infix, ErrorPosition& where);

// Rewrites non-empty infix code in place into postfix code: operands first, each operator after
// its operands, no parentheses.
void toPostfix(std::string& code);

}  // namespace vexa::fit
