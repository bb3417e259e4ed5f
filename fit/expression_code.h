// The compiled form of the function: its instruction bytes, the operator and function table, and
// the syntax error messages. docs/expression-code.md describes the code and how it is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::fit {

constexpr int kMaxCodeLength = 254;

// A compiled function, as compileText gives it and the evaluators run it: at most
// kMaxCodeLength instruction bytes in postfix order (operands first, each operator after its
// operands, no parentheses). A value: whoever compiles keeps the program, and a later compile
// makes a new one.
struct Program {
  std::string code;
  bool operator==(const Program&) const = default;
};

// The instruction bytes. ORDER OP: 'A'..'V' follow kOperators below, entry k being chr(64 + k).
enum class Op : std::uint8_t {
  Add = 'A',       // a b -> a+b
  Subtract = 'B',  // a b -> a-b
  Multiply = 'C',  // a b -> a*b
  Divide = 'D',    // a b -> a/b
  Power = 'E',     // a b -> a^b
  Negate = 'F',    // a -> -a
  Sqrt = 'G',      // a -> sqrt(a); 'G'..'V': functions of one argument, a -> f(a)
  Ln = 'H',
  Log = 'I',
  Exp = 'J',
  Sin = 'K',
  Cos = 'L',
  Tan = 'M',
  Asin = 'N',
  Acos = 'O',
  Atan = 'P',
  Sinh = 'Q',
  Cosh = 'R',
  Tanh = 'S',
  Asinh = 'T',
  Acosh = 'U',
  Atanh = 'V',
  Variable = 'Z',   // -> x, the independent variable
  Literal = '_',    // followed by the number's text (digits, '.', 'e', '-'): -> its value
  OpenGroup = '(',  // grouping, only in the compiler's infix form
  CloseGroup = ')',
  FirstConstant = 0x80,  // 0x80..0xFE: -> value of constant slot byte - 127 (slots 1..127)
};

constexpr std::uint8_t kFirstMarker = 1;  // bytes 1..22: operator markers, only while compiling
constexpr std::uint8_t kLastMarker = 22;

// The operator and function table. ORDER OP: entry k (from 1) has the letter chr(64 + k).
constexpr int kOperatorCount = 22;
constexpr std::array<std::string_view, kOperatorCount> kOperators = {
    "+",      // A add
    "-",      // B subtract
    "*",      // C multiply
    "/",      // D divide
    "^",      // E power
    "-",      // F negate
    "sqrt",   // G
    "ln",     // H natural logarithm
    "log",    // I decimal logarithm
    "exp",    // J
    "sin",    // K
    "cos",    // L
    "tan",    // M
    "asin",   // N
    "acos",   // O
    "atan",   // P
    "sinh",   // Q
    "cosh",   // R
    "tanh",   // S
    "asinh",  // T
    "acosh",  // U
    "atanh",  // V
};

constexpr char operatorLetter(int entry) { return static_cast<char>(64 + entry); }

// Byte classes of the code.
constexpr bool isBinaryOperator(std::uint8_t b) { return b >= 'A' && b <= 'E'; }
constexpr bool isFunction(std::uint8_t b) { return b >= 'G' && b <= 'V'; }
constexpr bool isOperatorLetter(std::uint8_t b) { return b >= 'A' && b <= 'V'; }
constexpr bool isMarker(std::uint8_t b) { return b >= kFirstMarker && b <= kLastMarker; }
constexpr bool isConstantByte(std::uint8_t b) { return b >= 0x80; }
constexpr bool isLiteralByte(std::uint8_t b) {
  return (b >= '0' && b <= '9') || b == '.' || b == 'e' || b == '-';
}

// Syntax error codes of the compiler; 0 is no error.
enum SyntaxError : int {
  kNoSyntaxError = 0,
  kUnbalancedRight = 1,
  kUnrecognisedFunction = 2,
  kOpenExpected = 3,
  kMissingSubexpression = 4,
  kMissingOperator = 5,
  kIncompleteFunction = 6,
  kCloseNotAllowed = 7,
  kInvalidNumber = 8,
  kNameTooLong = 9,
  kNoFunction = 10,
  kUnbalancedLeft = 11,
  kFunctionTooLong = 12,
  kNumberTooLong = 13,
  kInvalidCharacter = 14,  // a character no function text can hold
  kTooManyConstants = 15,  // a new name found every constant slot taken
};
constexpr int kSyntaxErrorCount = 15;

// Message of each code, at most 41 characters; entry 0 is empty.
constexpr std::array<std::string_view, kSyntaxErrorCount + 1> kSyntaxMessages = {
    "",
    "Unbalanced parentheses, right",
    "Unrecognised function",
    "'(' expected",
    "Missing sub-expression",
    "Missing operator",
    "Incomplete function",
    "')' not allowed here",
    "Invalid number",
    "Name too long",
    "No function",
    "Unbalanced parentheses, left",
    "function too long",
    "Number too long",
    "Invalid character",
    "Too many constants",
};

// The message of a syntax error code; empty for 0 and for codes that do not exist.
std::string_view syntaxErrorMessage(int code);

// A one-line listing of a code, its parts separated by blanks: "+ - * / ^" for the operators,
// "neg" for negation, function names, "x", "c<slot>" for constants, numbers as written,
// "(" ")", "<m>" for marker m and "?<hex>" for any other byte.
std::string disassemble(std::string_view code);
inline std::string disassemble(const Program& program) { return disassemble(program.code); }

}  // namespace vexa::fit
