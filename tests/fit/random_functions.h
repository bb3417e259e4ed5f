// Random function texts from the compiler's grammar, and random values that reach the edges of
// every operation (zero, one, negatives, tiny and huge magnitudes), for the property tests of the
// evaluators. A fixed seed gives the same sequence on every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "fit/compiler.h"

namespace vexa::fit::testing {

class RandomFunctions {
 public:
  explicit RandomFunctions(std::uint64_t seed) : engine_(seed) {}

  // A function text: sums, products, quotients, powers, negation after '(' or at the start,
  // the sixteen functions, numbers in every literal form, x and a few constant names, spread
  // over the ten lines with blanks between some tokens. Most of them compile.
  FunctionText text();

  // A text made of a few parts that occur more than once, some of them without x (the same in
  // every row), among other terms: what the block evaluator works out once.
  FunctionText textWithRepeats();

  // Draws a text (of textWithRepeats when `repeats`) and compiles it into postfix code for p;
  // false when it does not compile.
  bool postfix(Problem& p, Program& code, bool repeats = false);

  // A value for x or a constant.
  Real value();

  // 0 .. n - 1.
  int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

 private:
  std::string expression(int depth);
  std::string term(int depth);
  std::string factor(int depth);
  std::string primary(int depth);
  std::string number();
  FunctionText onLines(const std::string& flat);

  bool withoutX_ = false;  // expressions drawn now leave x out

  std::mt19937_64 engine_;
};

}  // namespace vexa::fit::testing
