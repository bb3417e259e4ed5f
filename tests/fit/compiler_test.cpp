// The expression compiler: syntax errors with their positions, literals, the exact infix and
// postfix codes, operator grouping and the upkeep of the constant table.
#include "fit/compiler.h"

#include "fit/compiler_infix.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::fit {
namespace {

// Lays text out on the function lines, 80 characters to a line.
FunctionText onLines(std::string_view text) {
  FunctionText lines;
  for (std::size_t i = 0; i * FUNCTION_LINE_WIDTH < text.size(); ++i)
    lines[i] = std::string(text.substr(i * FUNCTION_LINE_WIDTH, FUNCTION_LINE_WIDTH));
  return lines;
}

class Compiler : public ::testing::Test {
 protected:
  void SetUp() override { resetProblem(p); }

  // The first stage, so that the infix code can be checked too.
  int compile(const FunctionText& text) { return compileInfix(p, text, code, where); }
  int compile(std::string_view text) { return compile(onLines(text)); }

  std::string postfix(std::string_view text) {
    EXPECT_EQ(compile(text), 0) << text;
    toPostfix(code);
    return code;
  }

  // The constants' names in their alphabetical order, joined by blanks.
  std::string constantNames() const {
    std::string names;
    for (int j = 0; j < p.constantCount; ++j)
      names +=
          (j ? " " : "") +
          p.constants[static_cast<std::size_t>(p.constantOrder[static_cast<std::size_t>(j)])].name;
    return names;
  }

  Problem p;
  std::string code = "junk";
  ErrorPosition where;
};

struct FaultyText {
  const char* text;
  int error;
  int line;
  int column;
};

// Errors while reading are reported at the character read; errors found at the end of the text
// at the last character before the end.
constexpr FaultyText kFaulty[] = {
    {"", kNoFunction, 1, 0},
    {"   ", kNoFunction, 1, 0},
    {"x+", kIncompleteFunction, 1, 2},
    {"sin", kIncompleteFunction, 1, 3},
    {"x*(", kUnbalancedLeft, 1, 3},
    {"sin*x", kOpenExpected, 1, 4},
    {"(x", kUnbalancedLeft, 1, 2},
    {"x)", kUnbalancedRight, 1, 2},
    {"()", kCloseNotAllowed, 1, 2},
    {"x+)", kCloseNotAllowed, 1, 3},  // the last code of the iteration wins over code 1
    {"sin)", kCloseNotAllowed, 1, 4},
    {"a(x)", kUnrecognisedFunction, 1, 2},
    {"2(x)", kUnrecognisedFunction, 1, 2},
    {"x sin(x)", kUnrecognisedFunction, 1, 6},  // the name xsin
    {"(x)2", kMissingOperator, 1, 4},
    {"(x)a", kMissingOperator, 1, 4},
    {"(x)(x)", kMissingOperator, 1, 4},
    {"(x)sin(x)", kMissingOperator, 1, 7},
    {"+x", kMissingSubexpression, 1, 1},
    {"x*+y", kMissingSubexpression, 1, 3},
    {"x^-2", kMissingSubexpression, 1, 3},
    {"x--y", kMissingSubexpression, 1, 3},
    {"--x", kMissingSubexpression, 1, 2},
    {"-/b", kMissingSubexpression, 1, 2},  // an operator right after a negation has no operand
    {"(-*x)", kMissingSubexpression, 1, 3},
    {"2x", kInvalidNumber, 1, 2},
    {"2sin(x)", kInvalidNumber, 1, 5},
    {"1e+3", kInvalidNumber, 1, 3},
    {"1.5.2*x", kInvalidNumber, 1, 6},
    {"1e64", kInvalidNumber, 1, 4},
    {"x+.", kInvalidNumber, 1, 3},
    {"abcdefghi", kNameTooLong, 1, 9},
    {"x+abcdefghij", kNameTooLong, 1, 11},
    // A '.' after a name, and characters that no function text holds: the code would otherwise
    // put two operands side by side.
    {"x.5", kMissingOperator, 1, 2},
    {"a.b", kMissingOperator, 1, 2},
    {"x,y", kInvalidCharacter, 1, 2},
    {"2,5", kInvalidCharacter, 1, 2},
    {"x+\t1", kInvalidCharacter, 1, 3},
    {"x%", kInvalidCharacter, 1, 2},
};

TEST_F(Compiler, FaultyTextsGiveCodeMessageAndPosition) {
  for (const auto& row : kFaulty) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(compile(row.text), row.error);
    EXPECT_EQ(where.line, row.line);
    EXPECT_EQ(where.column, row.column);
    EXPECT_EQ(code, "");
    Program program{"junk"};
    EXPECT_EQ(compileText(p, onLines(row.text), program, where), row.error);
    EXPECT_EQ(program.code, "");
  }
}

TEST_F(Compiler, MessagesOfTheCodes) {
  EXPECT_EQ(syntaxErrorMessage(0), "");
  EXPECT_EQ(syntaxErrorMessage(kUnbalancedRight), "Unbalanced parentheses, right");
  EXPECT_EQ(syntaxErrorMessage(kOpenExpected), "'(' expected");
  EXPECT_EQ(syntaxErrorMessage(kCloseNotAllowed), "')' not allowed here");
  EXPECT_EQ(syntaxErrorMessage(kFunctionTooLong), "function too long");
  EXPECT_EQ(syntaxErrorMessage(kNumberTooLong), "Number too long");
  EXPECT_EQ(syntaxErrorMessage(99), "");
  for (int c = 1; c <= kSyntaxErrorCount; ++c) EXPECT_LE(syntaxErrorMessage(c).size(), 41u) << c;
}

TEST_F(Compiler, PositionsAcrossLines) {
  FunctionText text;
  text[2] = "a*";
  text[5] = "  sin*x";
  EXPECT_EQ(compile(text), kOpenExpected);
  EXPECT_EQ(where.line, 6);
  EXPECT_EQ(where.column, 6);

  // An incomplete text on line 10: the last character of line 10 ends the text as it is read,
  // so the character before it is the one reported.
  FunctionText last;
  last[9] = "x+";
  EXPECT_EQ(compile(last), kIncompleteFunction);
  EXPECT_EQ(where.line, 10);
  EXPECT_EQ(where.column, 1);
}

TEST_F(Compiler, NumberTokensHoldFortyCharacters) {
  const std::string digits39 = "1" + std::string(38, '0');  // 1e38, with its '_' 40 characters
  EXPECT_EQ(compile(digits39), 0);
  EXPECT_EQ(compile(digits39 + "0"), kNumberTooLong);
  EXPECT_EQ(where.column, 40);
}

TEST_F(Compiler, CodeStaysBelow255Bytes) {
  std::string text;
  for (int i = 0; i < 127; ++i) text += "x+";  // 254 bytes of code
  EXPECT_EQ(compile(text + "x"), kFunctionTooLong);
  EXPECT_EQ(where.line, 4);
  EXPECT_EQ(where.column, 15);
  EXPECT_EQ(compile(text.substr(0, 252) + "x"), 0);
  EXPECT_EQ(code.size(), 253u);
}

TEST_F(Compiler, ValidLiteralsAndTexts) {
  const char* valid[] = {"1.5e-3", ".5",    "5.",   "-.5",    "1.e3",        "x^(-2)", "-x",
                         "-(x)",   "sin x", "2e-1", "SIN(X)", "x^2 + 2.5e1", "(((x)))"};
  for (const char* text : valid) EXPECT_EQ(compile(text), 0) << text;
}

TEST_F(Compiler, LiteralsKeepTheirText) {
  EXPECT_EQ(postfix("5."), "_5.");
  EXPECT_EQ(postfix("-.5"), "_-.5");
  EXPECT_EQ(postfix("1.e3"), "_1.e3");
  EXPECT_EQ(postfix("2 5"), "_25");  // blanks are invisible inside numbers too
}

TEST_F(Compiler, WorkedExamplesByteForByte) {
  struct Row {
    const char* text;
    std::string infix;
    std::string postfix;
  };
  const Row rows[] = {
      {"a*exp(-b*x)+c",
       "\x80"
       "CJ(F\x81"
       "CZ)A\x82",
       "\x80\x81"
       "FZCJC\x82"
       "A"},
      {"-2.5e-3*x^2", "_-2.5e-3CZE_2", "_-2.5e-3Z_2EC"},
      {"sqrt(x^2+1)", "G(ZE_2A_1)", "Z_2E_1AG"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    resetProblem(p);
    ASSERT_EQ(compile(row.text), 0);
    EXPECT_EQ(code, row.infix);
    toPostfix(code);
    EXPECT_EQ(code, row.postfix);
    // compileText gives both stages at once.
    resetProblem(p);
    Program program{"junk"};
    ASSERT_EQ(compileText(p, onLines(row.text), program, where), 0);
    EXPECT_EQ(program.code, row.postfix);
  }
  EXPECT_EQ(disassemble(code), "x 2 ^ 1 + sqrt");
}

TEST_F(Compiler, OperatorsGroupAsTheirRanksSay) {
  struct Row {
    const char* text;
    const char* grouping;
    const char* listing;
  };
  constexpr Row rows[] = {
      {"a+b*c", "a+(b*c)", "c1 c2 c3 * +"},    {"a*b+c", "(a*b)+c", "c1 c2 * c3 +"},
      {"a-b+c", "(a-b)+c", "c1 c2 - c3 +"},    {"a+b-c", "a+(b-c)", "c1 c2 c3 - +"},
      {"a-b-c", "(a-b)-c", "c1 c2 - c3 -"},    {"a*b/c", "a*(b/c)", "c1 c2 c3 / *"},
      {"a/b*c", "(a/b)*c", "c1 c2 / c3 *"},    {"a/b/c", "(a/b)/c", "c1 c2 / c3 /"},
      {"a^b^c", "(a^b)^c", "c1 c2 ^ c3 ^"},    {"-a^b", "-(a^b)", "c1 c2 ^ neg"},
      {"-a*b", "(-a)*b", "c1 neg c2 *"},       {"-2^2", "(-2)^2", "-2 2 ^"},
      {"sin(x)^2", "(sin(x))^2", "x sin 2 ^"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    resetProblem(p);
    std::string direct = postfix(row.text);
    EXPECT_EQ(disassemble(direct), row.listing);
    resetProblem(p);
    EXPECT_EQ(postfix(row.grouping), direct);
  }
}

TEST_F(Compiler, NamesVariableAndFunctions) {
  EXPECT_EQ(compile("sin x"), 0);
  EXPECT_EQ(constantNames(), "sinx");
  EXPECT_EQ(compile(FunctionText{"ab", "c"}), 0);  // line ends are invisible
  EXPECT_EQ(constantNames(), "abc");
  resetProblem(p);
  EXPECT_EQ(compile("k2e-1"), 0);
  EXPECT_EQ(disassemble(code), "c1 - 1");
  EXPECT_EQ(constantNames(), "k2e");

  // The independent variable is whatever slot 0 names.
  resetProblem(p);
  p.constants[independentSlot].name = "t";
  EXPECT_EQ(compile("t*x"), 0);
  EXPECT_EQ(disassemble(code), "x * c1");
  EXPECT_EQ(constantNames(), "x");
}

TEST_F(Compiler, ConstantTableUpkeep) {
  p.constants[1] = {"c", 3, '*'};
  p.constants[2] = {"b", 2, '*'};
  p.constants[3] = {"a", 1, ' '};
  ASSERT_EQ(compile("a*x+b"), 0);
  EXPECT_EQ(p.constants[1].name, "");  // c is no longer named: freed
  EXPECT_EQ(p.constants[1].value, 0);
  EXPECT_EQ(p.constants[1].fitMark, ' ');
  EXPECT_EQ(p.constants[2].value, 2);  // b keeps value and mark
  EXPECT_EQ(p.constants[2].fitMark, '*');
  EXPECT_EQ(p.constantCount, 2);
  EXPECT_EQ(p.constantOrder[0], 3);  // a before b whatever their slots
  EXPECT_EQ(p.constantOrder[1], 2);

  // A new name takes the lowest free slot, with what that slot holds.
  p.constants[1].value = 7;
  ASSERT_EQ(compile("a*x+b+d"), 0);
  EXPECT_EQ(p.constants[1].name, "d");
  EXPECT_EQ(p.constants[1].value, 7);
  EXPECT_EQ(p.constantCount, 3);
}

TEST_F(Compiler, FailedCompileKeepsNamesUntilTheNextSuccess) {
  p.constants[1] = {"old", 5, '*'};
  EXPECT_EQ(compile("a+b+"), kIncompleteFunction);
  EXPECT_EQ(p.constants[1].name, "old");
  EXPECT_EQ(p.constants[2].name, "a");
  EXPECT_EQ(p.constants[3].name, "b");
  EXPECT_EQ(p.constantCount, 3);
  EXPECT_EQ(p.constantOrder[0], 2);

  ASSERT_EQ(compile("x"), 0);
  EXPECT_EQ(p.constantCount, 0);
  EXPECT_EQ(p.constants[1].value, 0);
}

TEST_F(Compiler, RenamedVariableFreesTheConstantOfThatName) {
  ASSERT_EQ(compile("t*x"), 0);
  p.constants[1].value = 4;
  p.constants[independentSlot].name = "t";
  ASSERT_EQ(compile("t*x"), 0);
  EXPECT_EQ(disassemble(code), "x * c2");  // t is the variable now, x a new constant
  EXPECT_EQ(p.constants[1].name, "");
  EXPECT_EQ(p.constants[1].value, 0);
}

// Names k1 .. k127 (built with append: GCC 12 warns wrongly on "k" + std::to_string at -O2).
std::string slotName(int k) {
  std::string name(1, 'k');
  name.append(std::to_string(k));
  return name;
}

TEST_F(Compiler, FullTableRefusesANewName) {
  for (int k = 1; k <= MAX_CONSTANTS; ++k)
    p.constants[static_cast<std::size_t>(k)] = {slotName(k), static_cast<Real>(k), ' '};
  EXPECT_EQ(compile("k5+z"), kTooManyConstants);
  EXPECT_EQ(where.column, 4);
  // A new name followed by more text: the refusal is the error, not what the operator after the
  // name, missing its operand, would have made of it.
  EXPECT_EQ(compile("z*x+k5"), kTooManyConstants);
  EXPECT_EQ(where.column, 2);
  EXPECT_EQ(p.constantCount, MAX_CONSTANTS);
  for (int k = 1; k <= MAX_CONSTANTS; ++k)
    EXPECT_EQ(p.constants[static_cast<std::size_t>(k)].name, slotName(k));
  // Known names still compile, and free the rest.
  EXPECT_EQ(compile("k5+k7"), 0);
  EXPECT_EQ(p.constantCount, 2);
}

TEST_F(Compiler, OverlongNameAtTheEndIsKeptUnderItsFirstEightLetters) {
  p.constants[1].name = "abcdefgh";
  FunctionText text;
  text[9] = "x+abcdefghi";  // its last letter ends the text, so the name is still classified
  EXPECT_EQ(compile(text), kNameTooLong);
  EXPECT_EQ(where.column, 10);             // the text ended: the character before the last
  EXPECT_EQ(constantNames(), "abcdefgh");  // not a second "abcdefgh"
}

TEST(ParseNumberText, RepairsAndRefusals) {
  struct Row {
    const char* text;
    int ok;
    Real value;
  };
  constexpr Row rows[] = {
      {"_5.", 1, 5},
      {".5", 1, 0.5},
      {"_-.5", 1, -0.5},
      {"1.e3", 1, 1000},
      {"_-2.5e-3", 1, -2.5e-3},
      {"_2e-1", 1, 0.2},
      {"1e+3", 1, 1000},
      {"_1e", 0, 0},
      {"_2x", 0, 0},
      {"_", 0, 0},
      {"_.", 0, 0},
      {"1E3", 0, 0},
      {"+1", 0, 0},
      {" 1", 0, 0},
      {"1.5.2", 0, 0},
      {"_1e64", 0, 0},
      {"_2e38", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Real v = -1;
    int status = 0;
    parseNumberText(row.text, v, status);
    EXPECT_EQ(status == 0, row.ok == 1);
    EXPECT_DOUBLE_EQ(v, row.value);
  }
}

}  // namespace
}  // namespace vexa::fit
