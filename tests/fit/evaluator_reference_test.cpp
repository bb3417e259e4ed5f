// The evaluator against the byte-at-a-time model of reference_evaluator.h: random functions of
// the compiler's grammar and random instruction strings give the same bits and the same error
// texts, and a malformed code stops both at the same place.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/fatal_error.h"
#include "random_functions.h"
#include "reference_evaluator.h"

namespace vexa::fit::testing {
namespace {

struct StackErrorReached {};
[[noreturn]] void throwStackError(std::string_view) { throw StackErrorReached{}; }

// The evaluator's outcome in the model's terms.
ReferenceOutcome evaluatorOutcome(const Problem& p, const Program& code, Real x) {
  ReferenceOutcome out;
  try {
    EvalError err;
    out.value = evaluateFunction(p, code, x, err);
    out.error = std::string(err.view());
  } catch (const StackErrorReached&) {
    out.stackError = true;
  }
  return out;
}

bool sameOutcome(const ReferenceOutcome& a, const ReferenceOutcome& b) {
  return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value) &&
         a.error == b.error && a.stackError == b.stackError;
}

std::string describe(const ReferenceOutcome& o) {
  if (o.stackError) return "stack error";
  if (!o.error.empty()) return o.error;
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", o.value);
  return text;
}

// The model and the evaluator run code at x; `expected` receives the model's outcome.
::testing::AssertionResult agreesWithModel(const Problem& p, const Program& code, Real x,
                                           ReferenceOutcome& expected) {
  expected = referenceEvaluate(p, code.code, x);
  const ReferenceOutcome actual = evaluatorOutcome(p, code, x);
  if (sameOutcome(expected, actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << disassemble(code) << " at x = " << x << ": model "
                                       << describe(expected) << ", evaluator " << describe(actual);
}

// The word of an error text: "sqrt" for "!sqrt(-4)", "DivByZero" for "!DivByZero".
std::string errorWord(const std::string& error) { return error.substr(1, error.find('(') - 1); }

class EvaluatorAgainstModel : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProblem(p);
    setFatalErrorHandler(throwStackError);
  }
  void TearDown() override { setFatalErrorHandler(nullptr); }

  Problem p;
};

TEST_F(EvaluatorAgainstModel, RandomFunctionsGiveTheSameBitsAndTexts) {
  RandomFunctions random(7);
  std::map<std::string, int> errorWords;
  int compiled = 0, values = 0;
  for (int i = 0; i < 6000; ++i) {
    Program code;
    if (!random.postfix(p, code)) continue;
    ++compiled;
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      p.constants[static_cast<std::size_t>(k)].value = random.value();
    p.realFormat = {static_cast<core::RealKind>(random.below(3)),
                    static_cast<std::int16_t>(random.below(12))};
    for (int n = 0; n < 8; ++n) {
      ReferenceOutcome expected;
      ASSERT_TRUE(agreesWithModel(p, Program{code}, random.value(), expected));
      if (expected.error.empty())
        ++values;
      else
        ++errorWords[errorWord(expected.error)];
    }
  }
  EXPECT_GT(compiled, 4000);
  EXPECT_GT(values, 10000);
  // Every kind of failure was met on the way.
  for (const char* word : {"DivByZero", "Overflow", "pow", "sqrt", "ln", "log", "exp", "asin",
                           "acos", "acosh", "atanh", "sinh", "cosh"})
    EXPECT_GT(errorWords[word], 0) << word;
}

// Postfix-like strings of random instruction bytes, now and then one that is no instruction or
// one operator too many: whatever the bytes, both run them the same way.
std::string randomCode(RandomFunctions& random) {
  static constexpr std::string_view kOperators = "ABCDEFGHIJKLMNOPQRSTUV";
  static constexpr std::string_view kLiteralBytes = "0123456789.-e";
  static constexpr std::string_view kOddBytes = "W()Y\x01\x7f";
  std::string code;
  int depth = 0;
  const int length = 1 + random.below(40);
  while (static_cast<int>(code.size()) < length) {
    const int r = random.below(100);
    if (r < 2) {
      code += kOddBytes[static_cast<std::size_t>(random.below(static_cast<int>(kOddBytes.size())))];
    } else if (r < 45 || depth == 0) {
      switch (random.below(4)) {
        case 0: code += 'Z'; break;
        case 1: code += static_cast<char>(0x80 + random.below(3)); break;
        case 2: code += '\xff'; break;  // slot 128, the search variable
        default:
          code += '_';
          for (int n = 1 + random.below(6); n > 0; --n)
            code += kLiteralBytes[static_cast<std::size_t>(random.below(13))];
      }
      ++depth;
    } else if (r < 75 || depth == 1) {
      code += kOperators[static_cast<std::size_t>(5 + random.below(17))];
    } else {
      code += kOperators[static_cast<std::size_t>(random.below(5))];
      depth -= random.below(10) == 0 ? 0 : 1;  // sometimes one value short
    }
  }
  return code;
}

TEST_F(EvaluatorAgainstModel, RandomInstructionStringsRunTheSameWay) {
  RandomFunctions random(11);
  int stackErrors = 0, results = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string code = randomCode(random);
    for (int k = 1; k <= MAX_CONSTANTS + 1; ++k)
      p.constants[static_cast<std::size_t>(k)].value = random.value();
    ReferenceOutcome expected;
    ASSERT_TRUE(agreesWithModel(p, Program{code}, random.value(), expected));
    if (expected.stackError) ++stackErrors;
    if (!expected.stackError && expected.error.empty()) ++results;
  }
  EXPECT_GT(stackErrors, 1000);
  EXPECT_GT(results, 1000);
}

}  // namespace
}  // namespace vexa::fit::testing
