// The expression evaluator: results, the checks of every operation, the error texts, and the
// stack errors that end the program.
#include "fit/evaluator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fit/compiler.h"
#include "fit/fatal_error.h"

namespace vexa::fit {
namespace {

class Evaluator : public ::testing::Test {
 protected:
  void SetUp() override { resetProblem(p); }

  // f(x) of a function text; err receives the error text.
  Real eval(std::string_view text, Real x) { return evaluateFunction(p, postfix(text), x, err); }

  Program postfix(std::string_view text) {
    Program code;
    ErrorPosition where;
    EXPECT_EQ(compileText(p, FunctionText{std::string(text)}, code, where), 0) << text;
    return code;
  }

  // The error text of f(x), or "ok".
  std::string outcome(std::string_view text, Real x) {
    Real r = eval(text, x);
    if (!err.empty()) {
      EXPECT_EQ(r, 0) << text;
      return std::string(err.view());
    }
    return "ok";
  }

  void setConstant(std::string_view name, Real value) {
    for (auto& c : p.constants)
      if (c.name == name) c.value = value;
  }

  Problem p;
  EvalError err;
};

TEST_F(Evaluator, ValuesOfTheEdgeCases) {
  EXPECT_DOUBLE_EQ(eval("x^2", -3), 9);
  EXPECT_EQ(eval("x^(-1)", 0), 0);
  EXPECT_EQ(eval("x^0", 0), 0);
  EXPECT_DOUBLE_EQ(eval("x^0", 5), 1);
  EXPECT_NEAR(eval("2^100", 0), 1.2676506002282294e30, 1e17);
  EXPECT_EQ(eval("exp(-100)", 0), 0);
  EXPECT_DOUBLE_EQ(eval("asin(1)", 0), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(eval("asin(-1)", 0), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(eval("-2^2", 0), 4);
  EXPECT_DOUBLE_EQ(eval("-x^2", 2), -4);
  EXPECT_DOUBLE_EQ(eval("2^3^2", 0), 64);
  EXPECT_DOUBLE_EQ(eval("k2e-1", 0), -1);  // a new constant starts at 0
  EXPECT_DOUBLE_EQ(eval("2e-1", 0), 0.2);
  EXPECT_TRUE(err.empty());
}

TEST_F(Evaluator, FunctionsByTheirFormulas) {
  const Real pi = std::numbers::pi;
  EXPECT_DOUBLE_EQ(eval("cos(x)", 0), 1);
  EXPECT_DOUBLE_EQ(eval("sin(x)", pi / 6), 0.5);
  EXPECT_DOUBLE_EQ(eval("tan(x)", pi / 4), 1);
  EXPECT_DOUBLE_EQ(eval("atan(x)", 1), pi / 4);
  EXPECT_DOUBLE_EQ(eval("acos(x)", 0), pi / 2);
  EXPECT_DOUBLE_EQ(eval("acos(x)", 0.5), pi / 3);
  EXPECT_DOUBLE_EQ(eval("acos(x)", -0.5), -pi / 3);  // the arc tangent's range
  EXPECT_EQ(eval("acos(x)", -1), 0);
  EXPECT_DOUBLE_EQ(eval("asin(x)", 0.5), pi / 6);
  EXPECT_DOUBLE_EQ(eval("sqrt(x)", 2.25), 1.5);
  EXPECT_EQ(eval("sqrt(x)", 0), 0);
  EXPECT_DOUBLE_EQ(eval("ln(x)", std::exp(2.0)), 2);
  EXPECT_DOUBLE_EQ(eval("log(x)", 1000), 3);
  EXPECT_DOUBLE_EQ(eval("exp(x)", 1), std::numbers::e);
  EXPECT_DOUBLE_EQ(eval("sinh(x)", 1), std::sinh(1.0));
  EXPECT_DOUBLE_EQ(eval("cosh(x)", -1), std::cosh(1.0));
  EXPECT_DOUBLE_EQ(eval("tanh(x)", 0.5), std::tanh(0.5));
  EXPECT_EQ(eval("tanh(x)", 1000), 1);
  EXPECT_EQ(eval("tanh(x)", -1000), -1);
  EXPECT_DOUBLE_EQ(eval("asinh(x)", 2), std::asinh(2.0));
  EXPECT_DOUBLE_EQ(eval("asinh(x)", -1e9), std::asinh(-1e9));  // no cancellation to ln(0)
  EXPECT_DOUBLE_EQ(eval("acosh(x)", 2), std::acosh(2.0));
  EXPECT_DOUBLE_EQ(eval("atanh(x)", 0.5), std::atanh(0.5));
  EXPECT_DOUBLE_EQ(eval("-x", 3), -3);
  EXPECT_FALSE(std::signbit(eval("-x", 0)));  // 0 stays 0
  EXPECT_DOUBLE_EQ(eval("7-x/2*3+1", 2), 5);
  EXPECT_TRUE(err.empty());
}

TEST_F(Evaluator, OperandsInEveryPosition) {
  // x, a constant and a number as left and right operands of every operator, alone and beside
  // sub-expressions: the decoded form merges such operands into their operators.
  struct Row {
    const char* text;
    Real value;  // at x = 3 with a = 2
  };
  constexpr Row rows[] = {
      {"x+a", 5},
      {"a+x", 5},
      {"x-a", 1},
      {"a-x", -1},
      {"x*a", 6},
      {"a*x", 6},
      {"x/a", 1.5},
      {"a/x", 2.0 / 3},
      {"x^a", 9},
      {"a^x", 8},
      {"x+2", 5},
      {"2+x", 5},
      {"x-2", 1},
      {"2-x", -1},
      {"x/2", 1.5},
      {"2/x", 2.0 / 3},
      {"2^x", 8},
      {"x^2.5", 15.588457268119896},
      {"2.5^x", 15.625},
      {"a*(x+1)", 8},
      {"(x+1)*a", 8},
      {"2*(x-1)", 4},
      {"(x-1)-2", 0},
      {"2-(x-1)", 0},
      {"a/(x-1)", 1},
      {"(x+1)/a", 2},
      {"a^(x-1)", 4},
      {"(x-1)^a", 4},
      {"x*x*x", 27},
      {"x^3*a+x", 57},
      {"a+x^(-1)", 2 + 1.0 / 3},
      {"1+a*x^2*2", 37},
      {"x^0*7", 7},
      {"-x^2+a", -7},
      {"sqrt(x+1)*a", 4},
      {"a+sqrt(x+1)", 4},
      {"exp(x-3)*a+1", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Program code = postfix(row.text);
    setConstant("a", 2);
    EXPECT_NEAR(evaluateFunction(p, code, 3, err), row.value, 1e-12);
    EXPECT_TRUE(err.empty());
  }
}

TEST_F(Evaluator, PowersOfNegativeBases) {
  EXPECT_DOUBLE_EQ(eval("x^3", -2), -8);
  EXPECT_EQ(outcome("x^(1/3)", -8), "!pow(-8)");
  EXPECT_EQ(outcome("x^0.5", -4), "!pow(-4)");

  Program code = postfix("x^a");
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, -2, err), 1);  // a = 0
  setConstant("a", 3);
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, -2, err), -8);
  setConstant("a", 2);
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, -2, err), 4);
  setConstant("a", 1e20);  // whole, and even
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, -1, err), 1);
  setConstant("a", 2.5);
  evaluateFunction(p, code, -1, err);
  EXPECT_EQ(err.view(), "!pow(-1)");
}

TEST_F(Evaluator, EveryPowerTakesTheLogarithmRoute) {
  // A literal exponent and a constant one take the same steps, so a fit that drives a to 2
  // works on the same function as the typed x^2, to the last bit.
  EvalError other;
  for (int exponent : {2, 3, 4}) {
    const Program byLiteral = postfix("x^" + std::to_string(exponent));
    const Program byConstant = postfix("x^a");  // after the literal: a compile frees a
    setConstant("a", exponent);
    for (int i = -400; i <= 400; ++i) {
      const Real x = i * 0.37 + 0.001;
      EXPECT_EQ(evaluateFunction(p, byLiteral, x, err), evaluateFunction(p, byConstant, x, other))
          << "x^" << exponent << " at " << x;
    }
  }
  // 3^2 is e^(2 ln 3), a little above 9.
  EXPECT_EQ(eval("3^2", 0), std::exp(std::log(3.0) * 2));
  EXPECT_EQ(eval("x^2", -3), std::exp(std::log(3.0) * 2));
  // So (-3)^2 is not whole, and a negative base cannot be raised to it.
  EXPECT_EQ(outcome("(-1e2)^(-3^2)", 0), "!pow(-100)");
}

TEST_F(Evaluator, PowerLimitIsTheSameForLiteralAndConstantExponents) {
  // |ln(1.3e19) * 2| is just above 88, |ln(1.28e19) * 2| just below.
  EXPECT_EQ(outcome("x^2", 1.3e19), "!pow(1.3e19)");
  EXPECT_DOUBLE_EQ(eval("x^2", 1.28e19), 1.6384e38);
  EXPECT_EQ(outcome("x^2", 1e-20), "!pow(1e-20)");
  EXPECT_EQ(outcome("x^(-2)", 1e-20), "!pow(1e-20)");
  EXPECT_EQ(outcome("2^200", 0), "!pow(2)");

  Program code = postfix("x^b");
  setConstant("b", 2);
  evaluateFunction(p, code, 1.3e19, err);
  EXPECT_EQ(err.view(), "!pow(1.3e19)");
  EXPECT_NEAR(evaluateFunction(p, code, 1.28e19, err), 1.6384e38, 1e25);
  EXPECT_TRUE(err.empty());
}

TEST_F(Evaluator, ErrorTexts) {
  struct Row {
    const char* text;
    Real x;
    const char* error;
  };
  constexpr Row rows[] = {
      {"1/(x-1)", 1, "!DivByZero"},
      {"sqrt(x)", -4, "!sqrt(-4)"},
      {"ln(x)", 0, "!ln(0)"},
      {"log(x)", -2, "!log(-2)"},
      {"exp(x)", 100, "!exp(100)"},
      {"asin(x)", 1.5, "!asin(1.5)"},
      {"acos(x)", -1.5, "!acos(-1.5)"},
      {"acosh(x)", 0.5, "!acosh(0.5)"},
      {"atanh(x)", 1, "!atanh(1)"},
      {"atanh(x)", -1, "!atanh(-1)"},
      {"sqrt(x)", -1234567, "!sqrt(-1.2346e6)"},  // in the problem's format, Auto with 4 decimals
      {"sinh(x)", 100, "!sinh(100)"},             // beyond the range of Real
      {"cosh(x)", -1000, "!cosh(-1000)"},
      {"x*x", 1e20, "!Overflow"},
      {"x+x", 1e38, "!Overflow"},
      {"x/0.001", 1e36, "!Overflow"},
  };
  for (const auto& row : rows) EXPECT_EQ(outcome(row.text, row.x), row.error) << row.text;
}

TEST_F(Evaluator, ErrorTextsFollowTheFormatAndAreCut) {
  p.realFormat = {core::RealKind::Natural, 2};
  EXPECT_EQ(outcome("sqrt(x)", -0.125), "!sqrt(-0.13)");
  p.realFormat = {core::RealKind::Scientific, 9};
  EXPECT_EQ(outcome("acosh(x)", -1.23456789012e-10), "!acosh(-1.23456789e-1");  // 21 characters
}

TEST_F(Evaluator, ConstantsAreReadAtEachCall) {
  Program code;
  ErrorPosition where;
  ASSERT_EQ(compileText(p, FunctionText{"a*x+b"}, code, where), 0);
  setConstant("a", 2);
  setConstant("b", 1);
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, 3, err), 7);
  setConstant("b", -10);
  EXPECT_DOUBLE_EQ(evaluateFunction(p, code, 3, err), -4);
  // The prepared form agrees.
  PreparedFunction prepared;
  prepareFunction(code, prepared);
  EXPECT_DOUBLE_EQ(evaluatePrepared(prepared, p, 3, err), -4);
}

TEST_F(Evaluator, AnErrorStopsTheRestOfTheCode) {
  // After the division fails nothing more runs, not even the byte that is no instruction.
  EXPECT_EQ(evaluateFunction(p, Program{"_1_0DW"}, 0, err), 0);
  EXPECT_EQ(err.view(), "!DivByZero");
  // A new call starts with an empty error text.
  EXPECT_EQ(evaluateFunction(p, Program{"_1_2A"}, 0, err), 3);
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(evaluateFunction(p, Program{"_5."}, 0, err), 5);
  EXPECT_EQ(evaluateFunction(p, Program{"Z_-.5C"}, 4, err), -2);
}

TEST_F(Evaluator, DeepestStackHolds127Values) {
  std::string code = std::string(127, 'Z') + std::string(126, 'A');
  EXPECT_EQ(evaluateFunction(p, Program{code}, 1, err), 127);
}

TEST_F(Evaluator, EveryTextThatCompilesIsWellFormedCode) {
  // Random texts over the editor's alphabet, on up to three lines: whatever compiles must
  // decode without a stack error, and its postfix code holds no parenthesis or marker.
  const std::string alphabet = "xab0123456789.()+-*/^esinqrtlogch  ";
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  int compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    FunctionText text;
    for (std::uint32_t k = 0, n = 1 + next(24); k < n; ++k)
      text[next(3)] += alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
    Program code;
    ErrorPosition where;
    if (compileText(p, text, code, where) != 0) continue;
    ++compiled;
    PreparedFunction prepared;
    prepareFunction(code, prepared);
    bool wellFormed = code.code.find_first_of("()") == std::string::npos;
    for (int s = 0; s < prepared.count; ++s)
      wellFormed = wellFormed && prepared.steps[static_cast<std::size_t>(s)].op !=
                                     PreparedFunction::StepOp::StackError;
    for (unsigned char b : code.code) wellFormed = wellFormed && !isMarker(b);
    ASSERT_TRUE(wellFormed) << text[0] << "|" << text[1] << "|" << text[2];
    if (p.constantCount > 100) resetProblem(p);
  }
  EXPECT_GT(compiled, 1000);
}

void exitWithMessage(std::string_view message) {
  std::fprintf(stderr, "handler: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  _exit(3);
}

using EvaluatorDeathTest = Evaluator;

TEST_F(EvaluatorDeathTest, MalformedCodeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string malformed[] = {
      "",                                             // no value
      "ZZ",                                           // two values
      "ZW",                                           // no instruction
      "A",                                            // nothing to add
      "ZG(",                                          // a parenthesis is no instruction
      std::string(128, 'Z') + std::string(127, 'A'),  // beyond 127 entries
  };
  for (const auto& code : malformed) {
    EXPECT_EXIT(evaluateFunction(p, Program{code}, 1, err), ::testing::ExitedWithCode(1),
                "Fatal Error: Stack error")
        << disassemble(code);
  }
  setFatalErrorHandler(exitWithMessage);
  EXPECT_EXIT(evaluateFunction(p, Program{"ZZ"}, 1, err), ::testing::ExitedWithCode(3),
              "handler: Stack error");
  setFatalErrorHandler(nullptr);
}

}  // namespace
}  // namespace vexa::fit
