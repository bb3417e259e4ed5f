// Fuzz target: any bytes as function text (up to ten lines of 80 characters), compiled, turned
// into postfix code and evaluated at a few points, one at a time, as a block of rows and with
// its derivatives by the reverse pass. Nothing may crash, read out of bounds or end the program:
// a text the compiler accepts always evaluates, and the block and the reverse pass give the bits
// and the failing row of the rows one at a time.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fatal_error.h"
#include "fit/gradient.h"
#include "fit/reverse_jacobian.h"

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
  Program code;
  ErrorPosition where;
  if (compileText(p, text, code, where) != 0) return 0;
  for (int k = 1; k <= MAX_CONSTANTS; ++k) p.constants[static_cast<std::size_t>(k)].value = k * 0.5;
  const vexa::Real xs[] = {-2.0, 0.0, 0.5, 3.0, 1e30};
  vexa::Real ys[5];
  int firstFailure = 5;
  EvalError err;
  for (int i = 0; i < 5; ++i) {
    ys[i] = evaluateFunction(p, code, xs[i], err);
    if (!err.empty() && firstFailure == 5) firstFailure = i;
  }
  vexa::Real block[5];
  if (evaluateRows(p, code, xs, block, 5, err) != firstFailure) __builtin_trap();
  for (int i = 0; i < firstFailure; ++i)
    if (std::bit_cast<std::uint64_t>(block[i]) != std::bit_cast<std::uint64_t>(ys[i]))
      __builtin_trap();
  // The derivatives by every constant the function holds (the first ten).
  const GradientVariables v = gradientVariables(p.constantOrder.data(), p.constantCount);
  DataPair rows[5];
  for (int i = 0; i < 5; ++i) rows[i] = {xs[i], 0};
  vexa::Real values[5], jacobian[MAX_FIT_VARIABLES * 5];
  if (reverseJacobian(preparedFunction(code), p, v, rows, 5, values, jacobian, 5, err) !=
      firstFailure)
    __builtin_trap();
  for (int i = 0; i < firstFailure; ++i)
    if (std::bit_cast<std::uint64_t>(values[i]) != std::bit_cast<std::uint64_t>(ys[i]))
      __builtin_trap();
  return 0;
}
