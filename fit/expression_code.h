// The compiled form of the function: its instruction bytes, the operator and function table, and
// the syntax error messages. docs/expression-code.md describes the code and its postfix rewrite.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::fit {

// A compiled function: a byte string of at most MAX_CODE_LENGTH instruction bytes. The compiler
// writes it in infix order; toPostfix rewrites it for the evaluator.
using CompiledFunction = std::string;
constexpr int MAX_CODE_LENGTH = 254;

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
  OpenGroup = '(',  // grouping, only in the infix form
  CloseGroup = ')',
  FirstConstant = 0x80,  // 0x80..0xFE: -> value of constant slot byte - 127 (slots 1..127)
};

constexpr std::uint8_t FIRST_MARKER = 1;  // bytes 1..22: operator markers, only inside toPostfix
constexpr std::uint8_t LAST_MARKER = 22;

// The operator and function table. ORDER OP: entry k (from 1) has the letter chr(64 + k).
constexpr int OPERATOR_COUNT = 22;
constexpr std::array<std::string_view, OPERATOR_COUNT> kOperators = {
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
constexpr bool isMarker(std::uint8_t b) { return b >= FIRST_MARKER && b <= LAST_MARKER; }
constexpr bool isConstantByte(std::uint8_t b) { return b >= 0x80; }
constexpr bool isLiteralByte(std::uint8_t b) {
  return (b >= '0' && b <= '9') || b == '.' || b == 'e' || b == '-';
}

// Syntax error codes of the compiler; 0 is no error.
enum SyntaxError : int {
  NO_SYNTAX_ERROR = 0,
  UNBALANCED_RIGHT = 1,
  UNRECOGNISED_FUNCTION = 2,
  OPEN_EXPECTED = 3,
  MISSING_SUBEXPRESSION = 4,
  MISSING_OPERATOR = 5,
  INCOMPLETE_FUNCTION = 6,
  CLOSE_NOT_ALLOWED = 7,
  INVALID_NUMBER = 8,
  NAME_TOO_LONG = 9,
  NO_FUNCTION = 10,
  UNBALANCED_LEFT = 11,
  FUNCTION_TOO_LONG = 12,
  NUMBER_TOO_LONG = 13,
  INVALID_CHARACTER = 14,   // a character no function text can hold
  TOO_MANY_CONSTANTS = 15,  // a new name found every constant slot taken
};
constexpr int SYNTAX_ERROR_COUNT = 15;

// Message of each code, at most 41 characters; entry 0 is empty.
constexpr std::array<std::string_view, SYNTAX_ERROR_COUNT + 1> kSyntaxMessages = {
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
std::string disassemble(const CompiledFunction& code);

}  // namespace vexa::fit
