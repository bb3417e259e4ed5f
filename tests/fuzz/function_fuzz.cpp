// Fuzz target: any bytes as function text (up to ten lines of 80 characters), compiled, turned
// into postfix code and evaluated at a few points. Nothing may crash, read out of bounds or end
// the program: a text the compiler accepts always evaluates.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fatal_error.h"

namespace {

using namespace vexa::fit;

[[noreturn]] void compiledCodeWasMalformed(std::string_view) { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Problem p;
  setFatalErrorHandler(compiledCodeWasMalformed);
  resetProblem(p);
  // Line breaks in the input split it into function lines; each line is cut as the editor
  // would cut it.
  FunctionText text;
  std::size_t line = 0;
  for (std::size_t i = 0; i < size && line < text.size(); ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      ++line;
      continue;
    }
    if (text[line].size() < static_cast<std::size_t>(FUNCTION_LINE_WIDTH)) text[line] += c;
  }
  CompiledFunction code;
  ErrorPosition where;
  if (compileText(p, text, code, where) != 0 || code.empty()) return 0;
  toPostfix(code);
  for (int k = 1; k <= MAX_CONSTANTS; ++k) p.constants[static_cast<std::size_t>(k)].value = k * 0.5;
  for (vexa::Real x : {-2.0, 0.0, 0.5, 3.0, 1e30}) {
    EvalError err;
    evaluateFunction(p, code, x, err);
  }
  return 0;
}
