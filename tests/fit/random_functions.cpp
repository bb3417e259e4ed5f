// The random texts follow the compiler's grammar: expression = term {(+|-) term}, term = factor
// {(*|/) factor}, factor = primary {^ primary}, primary = number | name | x | function(expression)
// | (expression) | (-expression). A minus stands only where the compiler reads it as negation.
#include "random_functions.h"

#include <array>
#include <cmath>
#include <string_view>

namespace vexa::fit::testing {
namespace {

// Draws function texts and numbers by turning one stream of seeded random integers into choices. A
// text grows by recursive descent: expression joins terms, term joins factors, factor takes a
// primary with optional powers, and a primary may open a new expression one level lower, which is
// what ends the recursion. The finished flat text is then spread over the lines of a FunctionText,
// which postfix hands to the compiler. The draws share the engine and the withoutX_ switch, so
// adding or moving one changes what a given seed yields from there on.
constexpr std::array<std::string_view, 16> kFunctions = {
    "sqrt", "ln",   "log",  "exp",  "sin",  "cos",   "tan",   "asin",
    "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh", "atanh",
};
constexpr std::array<std::string_view, 6> kNames = {"a", "b", "c", "k2", "amp", "e"};
constexpr std::array<std::string_view, 14> kNumbers = {
    "2", "3", "0.5", ".5", "5.", "1e3", "2.5e-3", "1.e2", "10", "88", "1e20", "1e-20", "0", "1",
};
// value() indexes this table with a literal 16, so a table of another length needs that number
// changed too.
constexpr std::array<Real, 16> kSpecialValues = {
    0, 1, -1, 2, -2, 0.5, -0.5, 3, -3, 100, -100, 88.5, -88.5, 1e20, -1e-20, 1e38,
};

}  // namespace

std::string RandomFunctions::number() {
  if (below(3) == 0) {
    // A fresh one: digits, maybe a fraction, maybe an exponent.
    std::string n = std::to_string(below(1000));
    // The fraction gets no leading zeros: a drawn 5 gives ".5", not ".05". With 12, 5 and a
    // negative exponent of 7 the literal is 12.5e-7.
    if (below(2) == 0) n += "." + std::to_string(below(100));
    if (below(3) == 0) n += "e" + std::string(below(2) == 0 ? "-" : "") + std::to_string(below(37));
    return n;
  }
  return std::string(kNumbers[static_cast<std::size_t>(below(static_cast<int>(kNumbers.size())))]);
}

std::string RandomFunctions::primary(int depth) {
  // At depth 0 or below just the three leaves can be drawn, which ends the recursion; factor may
  // pass -1 here for an exponent.
  const int choice = depth <= 0 ? below(3) : below(8);
  switch (choice) {
    case 0: return number();
    case 1:
      return std::string(kNames[static_cast<std::size_t>(below(static_cast<int>(kNames.size())))]);
    case 2: return withoutX_ ? number() : "x";
    case 3:
    case 4:
    case 5:
      return std::string(kFunctions[static_cast<std::size_t>(below(16))]) + "(" +
             expression(depth - 1) + ")";
    case 6: return "(" + expression(depth - 1) + ")";
    default: return "(-" + expression(depth - 1) + ")";
  }
}

std::string RandomFunctions::factor(int depth) {
  static constexpr std::array<std::string_view, 6> kExponents = {"2", "3", "0.5", "4", "1.5", "0"};
  std::string s = primary(depth);
  // One factor in four gets one or two powers, so chains such as a^2^0.5 occur and exercise how
  // the compiler groups them.
  for (int n = below(4) == 0 ? 1 + below(2) : 0; n > 0; --n)
    s += "^" + (below(2) == 0 ? std::string(kExponents[static_cast<std::size_t>(below(6))])
                              : primary(depth - 1));
  return s;
}

std::string RandomFunctions::term(int depth) {
  std::string s = factor(depth);
  for (int n = below(3); n > 0; --n) s += (below(2) == 0 ? "*" : "/") + factor(depth);
  return s;
}

std::string RandomFunctions::expression(int depth) {
  std::string s = term(depth);
  for (int n = below(3); n > 0; --n) s += (below(2) == 0 ? "+" : "-") + term(depth);
  return s;
}

FunctionText RandomFunctions::text() {
  // Short enough for the code's 254 bytes, most of the time.
  std::string flat;
  // The whole text is drawn again when it is too long, since cutting it would leave parentheses
  // open.
  do flat = (below(6) == 0 ? "-" : "") + expression(1 + below(3));
  while (flat.size() > 160);
  return onLines(flat);
}

FunctionText RandomFunctions::textWithRepeats() {
  std::string flat;
  do {
    // Two parts, each without x now and then, used in several terms.
    std::string parts[2];
    for (std::string& part : parts) {
      // The switch is on just while this part is drawn; left on, it would keep x out of the other
      // terms and of later texts.
      withoutX_ = below(3) == 0;
      // The parentheses let a part stand behind a function name or before a power: sin and (a+2)
      // make sin(a+2).
      part = "(" + expression(below(2)) + ")";
      withoutX_ = false;
    }
    auto term = [&]() -> std::string {
      const std::string& part = parts[below(2)];
      switch (below(6)) {
        case 0: return part;
        case 1: return part + "^" + (below(2) == 0 ? "2" : "0.5");
        case 2: return std::string(kFunctions[static_cast<std::size_t>(below(16))]) + part;
        case 3: return part + (below(2) == 0 ? "*" : "/") + factor(0);
        case 4: return factor(0) + (below(2) == 0 ? "*" : "-") + part;
        default: return factor(1);
      }
    };
    flat = term();
    for (int n = 2 + below(4); n > 0; --n) flat += (below(2) == 0 ? "+" : "-") + term();
  } while (flat.size() > 160);
  return onLines(flat);
}

FunctionText RandomFunctions::onLines(const std::string& flat) {
  // Spread over the lines: a break may fall anywhere, even inside a name or a number.
  FunctionText lines;
  std::size_t line = 0;
  for (char c : flat) {
    // The rest of the text is dropped here, so what remains may end in the middle of an expression
    // and fail to compile.
    if (lines[line].size() == FUNCTION_LINE_WIDTH && line + 1 == lines.size()) break;  // full
    // After the test above, a full line has a successor, so the index stays inside the array.
    if (lines[line].size() == FUNCTION_LINE_WIDTH || (line + 1 < lines.size() && below(40) == 0))
      ++line;
    // The blank needs room for itself and the character that follows, or the line would grow past
    // its width.
    if (below(30) == 0 && lines[line].size() + 1 < FUNCTION_LINE_WIDTH) lines[line] += ' ';
    lines[line] += c;
  }
  return lines;
}

bool RandomFunctions::postfix(Problem& p, Program& code, bool repeats) {
  ErrorPosition where;
  return compileText(p, repeats ? textWithRepeats() : text(), code, where) == 0;
}

Real RandomFunctions::value() {
  switch (below(6)) {
    case 0: return kSpecialValues[static_cast<std::size_t>(below(16))];
    case 1: {
      // Any magnitude Real holds, either sign.
      const Real magnitude = std::pow(10.0, (static_cast<Real>(below(7600)) - 3800) / 100);
      return below(2) == 0 ? magnitude : -magnitude;
    }
    // The quotient lies in [0, 4), so the value lies in [-1, 3), or in [-50, 150) for one draw in
    // four. A draw of 786432 gives 3 - 1 = 2, or 100 when scaled.
    default: return (static_cast<Real>(below(1 << 20)) / (1 << 18) - 1) * (below(4) == 0 ? 50 : 1);
  }
}

}  // namespace vexa::fit::testing
