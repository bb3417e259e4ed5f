// The byte-at-a-time model of the evaluator. Where the evaluator chooses what happens beyond the
// range of Real (a result too large for it, an exponential that overflows), this model makes
// the same choice, written its own way.
#include "reference_evaluator.h"

#include <cmath>

#include "core/real_format.h"
#include "fit/compiler.h"

namespace vexa::fit::testing {
namespace {

// Runs postfix code straight from its bytes and gives back a value, an error text or a stack
// error. referenceEvaluate walks the bytes once: literals, x and constants are pushed, while an
// operator byte takes its operands from the top of the stack to operate, which picks the formula.
// The Operation that comes back holds a result or the word of an error, and errorText builds the
// message from that word and the first operand. The first error of either kind ends the run. The
// formulas must keep their shape, because results are compared bit for bit.
constexpr int kStackEntries = 127;
constexpr std::size_t kErrorLength = 21;
constexpr Real kPi = 3.14159265358979323846;

bool isLiteralCharacter(unsigned char b) {
  // The minus sign and the lower-case e can belong to a literal because operators are coded as
  // capital letters.
  return (b >= '0' && b <= '9') || b == '.' || b == '-' || b == 'e';
}

// A NaN compares false with every number, so the magnitude test alone would let it through.
bool beyondReal(Real r) { return std::isnan(r) || std::fabs(r) > core::kRealMax; }

// One operation on a (argument or left operand) and b (right operand): the result, or the word
// of its error ("Div" for a division by zero).
struct Operation {
  // An empty word means success; the caller looks at nothing else to tell a result from a failure.
  Real result = 0;
  std::string word;
};

Operation fail(std::string word) { return {0, std::move(word)}; }

// The result of a function, checked against the range of Real under the function's word.
Operation function(Real r, const char* word) {
  if (beyondReal(r)) return fail(word);
  return {r, {}};
}

Operation arithmetic(Real r) {
  if (beyondReal(r)) return fail("Overflow");
  return {r, {}};
}

Operation power(Real a, Real b) {
  // Zero to any power is 0 here, 0^0 and 0^-1 included, and the logarithm of 0 is not taken.
  if (a == 0) return {0, {}};
  // The bound holds in both directions: 10^38 passes with 87.5, while 10^-39 gives 89.8 and fails
  // instead of becoming 0.
  const Real t = std::fabs(std::log(std::fabs(a)) * b);
  if (t > 88 || std::isnan(t)) return fail("pow");
  if (a > 0) return {std::exp(std::log(a) * b), {}};
  // A negative base needs a whole exponent, and an odd one brings the sign back: (-2)^3 is worked
  // out as exp(3 ln 2) and negated, about -8.
  if (b == std::round(b)) {
    const Real r = std::exp(std::log(std::fabs(a)) * b);
    const bool odd = std::fmod(std::fabs(b), 2) == 1;
    return {odd ? -r : r, {}};
  }
  return fail("pow");
}

Operation hyperbolicTangent(Real a) {
  Real r = (std::exp(a) - std::exp(-a)) / (std::exp(a) + std::exp(-a));
  // Where the exponentials overflow the quotient is no number; its limit is the sign of a.
  if (std::isnan(r) && !std::isnan(a)) r = a > 0 ? 1 : -1;
  return function(r, "tanh");
}

Operation operate(unsigned char op, Real a, Real b) {
  switch (op) {
    case 'A': return arithmetic(a + b);
    case 'B': return arithmetic(a - b);
    case 'C': return arithmetic(a * b);
    case 'D':
      if (b == 0) return fail("Div");
      return arithmetic(a / b);
    case 'E': return power(a, b);
    // Negating 0 directly would give -0, which has other bits than 0.
    case 'F': return {a == 0 ? 0 : -a, {}};
    case 'G':
      if (a < 0) return fail("sqrt");
      return function(std::sqrt(a), "sqrt");
    case 'H':
      if (a <= 0) return fail("ln");
      return function(std::log(a), "ln");
    case 'I':
      if (a <= 0) return fail("log");
      return function(std::log(a) / std::log(10.0), "log");
    case 'J':
      // The two ends differ: a large negative argument gives 0, a large positive one is an error.
      if (a < -88) return {0, {}};
      if (a > 88) return fail("exp");
      return function(std::exp(a), "exp");
    case 'K': return function(std::sin(a), "sin");
    case 'L': return function(a == 0 ? 1 : std::cos(a), "cos");
    case 'M': return function(std::sin(a) / std::cos(a), "tan");
    case 'N':
      // At 1 and -1 the formula below would divide by zero, so the limit is given directly.
      if (std::fabs(a) == 1) return function(a * kPi / 2, "asin");
      if (std::fabs(a) < 1) return function(std::atan(a / std::sqrt(1 - a * a)), "asin");
      return fail("asin");
    case 'O':
      if (a == 0) return {kPi / 2, {}};
      if (std::fabs(a) > 1) return fail("acos");
      return function(std::atan(std::sqrt(1 - a * a) / a), "acos");
    case 'P': return function(std::atan(a), "atan");
    case 'Q': return function((std::exp(a) - std::exp(-a)) / 2, "sinh");
    case 'R': return function((std::exp(a) + std::exp(-a)) / 2, "cosh");
    case 'S': return hyperbolicTangent(a);
    case 'T':
      // A negative argument as -asinh(-a): the evaluator's way to keep its digits.
      if (a < 0) return function(-std::log(std::sqrt(a * a + 1) - a), "asinh");
      return function(std::log(a + std::sqrt(a * a + 1)), "asinh");
    case 'U':
      if (a < 1) return fail("acosh");
      return function(std::log(a + std::sqrt(a * a - 1)), "acosh");
    case 'V':
      // NaN is asked for by name because the comparison with 1 is false for it.
      if (std::fabs(a) >= 1 || std::isnan(a)) return fail("atanh");
      return function(std::log((1 + a) / (1 - a)) / 2, "atanh");
    default: return fail("?");
  }
}

std::string errorText(const Operation& o, Real argument, const Problem& p) {
  std::string text =
      o.word == "Div" ? "!DivByZero"
      : o.word == "Overflow"
          ? "!Overflow"
          : "!" + o.word + "(" + core::formatReal(argument, 0, p.realFormat, true) + ")";
  // The cut comes last, so a long argument can lose its final digits and the closing parenthesis.
  return text.substr(0, kErrorLength);
}

}  // namespace

ReferenceOutcome referenceEvaluate(const Problem& p, std::string_view code, Real x) {
  ReferenceOutcome out;
  Real stack[kStackEntries + 1];  // entries 1..127
  int depth = 0;
  bool readingLiteral = false;
  std::string literal;
  auto push = [&](Real value) {
    if (depth == kStackEntries)
      out.stackError = true;
    else
      stack[++depth] = value;
  };

  for (std::size_t i = 0; i < code.size() && out.error.empty() && !out.stackError; ++i) {
    const auto b = static_cast<unsigned char>(code[i]);
    if (readingLiteral) {
      const bool literalByte = isLiteralCharacter(b);
      if (literalByte) literal += static_cast<char>(b);
      // A literal has no end mark: it ends at the first byte that cannot belong to it, or with the
      // code.
      if (!literalByte || i == code.size() - 1) {
        Real value = 0;
        int status = 0;
        parseNumberText(literal, value, status);
        push(value);
        readingLiteral = false;
        literal.clear();
      }
      // The byte that ended the literal is still to be run, so it goes on to the tests below. In
      // "_2_3A" the second '_' pushes 2 and opens the next literal, and 'A' pushes 3 and then
      // adds, giving 5.
      if (literalByte || out.stackError) continue;
    }
    if (b == '_') {
      readingLiteral = true;
    } else if (b == 'Z') {
      push(x);
    } else if (b >= 0x80) {
      // Byte 0x80 is slot 1, as the constants are counted from 1.
      push(p.constants[b - 127u].value);
    } else if (b >= 'A' && b <= 'E') {
      if (depth < 2) {
        out.stackError = true;
        break;
      }
      // The left operand is now on top and the right one just above it, still readable. On an
      // error the left one stays in place for the error text.
      --depth;
      const Operation o = operate(b, stack[depth], stack[depth + 1]);
      if (o.word.empty())
        stack[depth] = o.result;
      else
        out.error = errorText(o, stack[depth], p);
    } else if (b >= 'F' && b <= 'V') {
      if (depth < 1) {
        out.stackError = true;
        break;
      }
      const Operation o = operate(b, stack[depth], 0);
      if (o.word.empty())
        stack[depth] = o.result;
      else
        out.error = errorText(o, stack[depth], p);
    } else {
      out.stackError = true;
    }
  }
  if (out.stackError) return out;
  if (!out.error.empty()) return out;
  // Well-formed code leaves exactly one value; empty code leaves none and ends here.
  if (depth != 1) {
    out.stackError = true;
    return out;
  }
  out.value = stack[1];
  return out;
}

}  // namespace vexa::fit::testing
