// Derivatives in forward mode and by the reverse pass over blocks of rows: exact on functions
// whose derivative is known in closed form, in agreement with central differences on the NIST
// models and on random functions, and with the evaluator's value to the bit and its error texts
// wherever it fails.
#include "fit/gradient.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/fatal_error.h"
#include "fit/reverse_jacobian.h"
#include "nist_certified.h"
#include "random_functions.h"

namespace vexa::fit {
namespace {

// A problem with a compiled function and the gradient taken over its constants in name order.
struct Compiled {
  Compiled() { resetProblem(p); }

  Problem p;
  Program code;
  PreparedFunction prepared;
  GradientVariables variables;

  // False when the text does not compile.
  bool compile(const FunctionText& text) {
    ErrorPosition where;
    if (compileText(p, text, code, where) != 0) return false;
    prepareFunction(code, prepared);
    variables = gradientVariables(p.constantOrder.data(), std::min(p.constantCount, 10));
    return true;
  }
  bool compile(std::string_view text) { return compile(FunctionText{std::string(text)}); }

  void set(std::string_view name, Real value) {
    for (auto& c : p.constants)
      if (c.name == name) c.value = value;
  }
  Real& valueOf(int k) {
    return p.constants[static_cast<std::size_t>(variables.slot[static_cast<std::size_t>(k)])].value;
  }
  Real value(Real x) {
    EvalError err;
    return evaluatePrepared(prepared, p, x, err);
  }
  // The reverse pass at x alone.
  Real reverse(Real x, Gradient& g, EvalError& err) {
    const DataPair row{x, 0};
    Real value = 0;
    Real column[MAX_FIT_VARIABLES];
    g.fill(0);
    if (reverseJacobian(prepared, p, variables, &row, 1, &value, column, 1, err) == 1)
      for (int k = 0; k < variables.count; ++k) g[static_cast<std::size_t>(k)] = column[k];
    return value;
  }
};

// Both ways of taking the derivatives: forward mode, and the reverse pass on one row.
enum class Way { Forward, Reverse };
constexpr Way kWays[] = {Way::Forward, Way::Reverse};
const char* nameOf(Way way) { return way == Way::Forward ? "forward mode" : "reverse pass"; }

Real derivatives(Compiled& f, Way way, Real x, Gradient& g, EvalError& err) {
  return way == Way::Forward ? evaluateGradient(f.prepared, f.p, f.variables, x, g, err)
                             : f.reverse(x, g, err);
}

// ---- Closed forms ----

TEST(Gradient, ExactOnFunctionsWithClosedFormDerivatives) {
  const Real a = 0.7, b = 1.9, x = 1.3;
  const Real ln10 = std::numbers::ln10;
  struct Row {
    const char* text;
    Real a, b, x;
    Real dfda, dfdb;  // the derivative by a and by b, written out
  };
  const Row rows[] = {
      {"a*x+b", a, b, x, x, 1},
      {"a-b", a, b, x, 1, -1},
      {"-a*b", a, b, x, -b, -a},
      {"a/b", a, b, x, 1 / b, -a / (b * b)},
      {"x/(a*b)", a, b, x, -x / (a * a * b), -x / (a * b * b)},
      {"(a+b)*(a-b)", a, b, x, 2 * a, -2 * b},
      {"a^b", a, b, x, b * std::pow(a, b - 1), std::pow(a, b) * std::log(a)},
      {"x^a", a, b, x, std::pow(x, a) * std::log(x), 0},
      {"x^2*a", a, b, x, x * x, 0},
      {"(b*x)^2", a, b, x, 0, 2 * b * x * x},
      {"(-a)^2", a, b, x, 2 * a, 0},
      {"(-a)^3", a, b, x, -3 * a * a, 0},
      {"2^(a*x)", a, b, x, x * std::log(2.0) * std::pow(2.0, a * x), 0},
      {"sqrt(a*x)", a, b, x, x / (2 * std::sqrt(a * x)), 0},
      {"ln(a*b)", a, b, x, 1 / a, 1 / b},
      {"log(a)", a, b, x, 1 / (a * ln10), 0},
      {"exp(-a*x)", a, b, x, -x * std::exp(-a * x), 0},
      {"sin(a*x)", a, b, x, x * std::cos(a * x), 0},
      {"cos(a*x)", a, b, x, -x * std::sin(a * x), 0},
      {"tan(a)", a, b, x, 1 / (std::cos(a) * std::cos(a)), 0},
      {"asin(a)", a, b, x, 1 / std::sqrt(1 - a * a), 0},
      {"acos(a)", a, b, x, -1 / std::sqrt(1 - a * a), 0},
      {"acos(-a)", a, b, x, 1 / std::sqrt(1 - a * a), 0},
      {"atan(a*x)", a, b, x, x / (1 + a * a * x * x), 0},
      {"sinh(a)", a, b, x, std::cosh(a), 0},
      {"cosh(a)", a, b, x, std::sinh(a), 0},
      {"tanh(a)", a, b, x, 1 / (std::cosh(a) * std::cosh(a)), 0},
      {"tanh(30*a)", a, b, x, 30 / (std::cosh(30 * a) * std::cosh(30 * a)), 0},
      {"asinh(a)", a, b, x, 1 / std::sqrt(a * a + 1), 0},
      {"asinh(-a)", a, b, x, -1 / std::sqrt(a * a + 1), 0},
      {"acosh(b)", a, b, x, 0, 1 / std::sqrt(b * b - 1)},
      {"atanh(a)", a, b, x, 1 / (1 - a * a), 0},
      {"exp(a)*sin(b)+b", a, b, x, std::exp(a) * std::sin(b), std::exp(a) * std::cos(b) + 1},
      // A sine and a cosine of one argument, an argument met twice, a power of x twice.
      {"sin(a*x)+cos(a*x)", a, b, x, x * (std::cos(a * x) - std::sin(a * x)), 0},
      {"tan(a*x)*cos(a*x)*b", a, b, x, b * x * std::cos(a * x), std::sin(a * x)},
      {"exp(a*x)*exp(a*x)+x^2*b+x^2", a, b, x, 2 * x * std::exp(2 * a * x), x * x},
      // Only the constants of the gradient count: c is one, but no variable.
      {"a*c+b", a, b, x, 3, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Compiled f;
    ASSERT_TRUE(f.compile(row.text));
    f.set("a", row.a);
    f.set("b", row.b);
    f.set("c", 3);
    // Variables a and b only, whatever else the function holds, with their derivatives.
    int slots[2] = {0, 0};
    Real expected[2] = {0, 0};
    int count = 0;
    for (int j = 0; j < f.p.constantCount; ++j) {
      const int slot = f.p.constantOrder[static_cast<std::size_t>(j)];
      const std::string& name = f.p.constants[static_cast<std::size_t>(slot)].name;
      if (name == "a" || name == "b") {
        expected[count] = name == "a" ? row.dfda : row.dfdb;
        slots[count++] = slot;
      }
    }
    f.variables = gradientVariables(slots, count);

    for (Way way : kWays) {
      SCOPED_TRACE(nameOf(way));
      Gradient g;
      EvalError err;
      const Real value = derivatives(f, way, row.x, g, err);
      EXPECT_TRUE(err.empty()) << err.view();
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(f.value(row.x)));
      for (int k = 0; k < count; ++k)
        EXPECT_NEAR(g[static_cast<std::size_t>(k)], expected[k], 1e-14 * std::fabs(expected[k]))
            << "variable " << k;
    }
  }
}

TEST(Gradient, WhereTheDerivativeDoesNotExist) {
  for (Way way : kWays) {
    SCOPED_TRACE(nameOf(way));
    Gradient g;
    EvalError err;
    // sqrt at 0: the value is 0, the slope infinite.
    Compiled f;
    ASSERT_TRUE(f.compile("sqrt(a)"));
    f.set("a", 0);
    EXPECT_EQ(derivatives(f, way, 1, g, err), 0);
    EXPECT_TRUE(err.empty());
    EXPECT_TRUE(std::isinf(g[0]));
    // The evaluator's 0^b is 0 for every b: no slope along b, and along the base only when b > 1.
    Compiled power;
    ASSERT_TRUE(power.compile("a^b"));
    power.set("a", 0);
    power.set("b", 2);
    EXPECT_EQ(derivatives(power, way, 1, g, err), 0);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[1], 0);
    power.set("b", 1);
    derivatives(power, way, 1, g, err);
    EXPECT_EQ(g[0], 1);
    // A constant that no longer moves the value, as exp below -88 does, has no slope.
    Compiled flat;
    ASSERT_TRUE(flat.compile("exp(a)"));
    flat.set("a", -100);
    derivatives(flat, way, 1, g, err);
    EXPECT_EQ(g[0], 0);
  }
  // Nothing that does not move the result passes an infinite slope on: 0 times sqrt(a) at 0.
  Compiled zero;
  ASSERT_TRUE(zero.compile("0*sqrt(a)+b"));
  zero.set("a", 0);
  Gradient g;
  EvalError err;
  zero.reverse(1, g, err);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[1], 1);
}

TEST(Gradient, ResidualsAndTheirDerivativesFollowTheFitType) {
  Compiled f;
  ASSERT_TRUE(f.compile("a*x+b"));
  f.set("a", 2);
  f.set("b", 1);
  const DataPair rows[] = {{1, 4}, {2, 0}, {3, 8}};
  Real r[3], j[2 * 3];
  EvalError err;
  ASSERT_EQ(
      residualJacobian(f.prepared, f.p, f.variables, rows, 3, Residuals::Absolute, r, j, 3, err),
      3);
  EXPECT_EQ(std::vector<Real>(r, r + 3), (std::vector<Real>{-1, 5, -1}));
  EXPECT_EQ(std::vector<Real>(j, j + 6), (std::vector<Real>{1, 2, 3, 1, 1, 1}));
  // Relative: divided by y, except where y is 0.
  ASSERT_EQ(
      residualJacobian(f.prepared, f.p, f.variables, rows, 3, Residuals::Relative, r, j, 3, err),
      3);
  EXPECT_EQ(std::vector<Real>(r, r + 3), (std::vector<Real>{-0.25, 5, -0.125}));
  EXPECT_EQ(std::vector<Real>(j, j + 6), (std::vector<Real>{0.25, 2, 0.375, 0.25, 1, 0.125}));
  // The first failing row, with the evaluator's text.
  Compiled g;
  ASSERT_TRUE(g.compile("ln(x-a)"));
  g.set("a", 1.5);
  EXPECT_EQ(
      residualJacobian(g.prepared, g.p, g.variables, rows, 3, Residuals::Absolute, r, j, 3, err),
      0);
  EvalError expected;
  evaluatePrepared(g.prepared, g.p, 1, expected);
  EXPECT_EQ(err.view(), expected.view());
  EXPECT_EQ(err.view().substr(0, 4), "!ln(");
}

// ---- Against central differences ----

// df/d(variable k) by central differences at x over the steps h, qh and q^2 h (q = 0.37, no
// simple fraction, so that a periodic function cannot repeat itself over them), extrapolated
// (Richardson) from the first two and from the last two, with a tolerance for comparing it: the
// spread of the two estimates and the rounding of the differences, measured as the change of f
// over a few units of rounding of the constant (a large intermediate value makes f noisier than
// its size says). False when f fails at one of the points, when the differences see no change
// at all (rounding swallows the constant's share) or cannot resolve the slope, or when they do
// not shrink as h^2: f is not smooth enough there for differences to check anything.
struct Difference {
  Real slope;
  Real tolerance;
};
bool centralDifference(Compiled& f, int k, Real x, Difference& out) {
  constexpr Real q = 0.37;
  const Real b = f.valueOf(k);
  const Real h = 1e-3 * (b != 0 ? std::fabs(b) : 1);
  bool failed = false;
  auto at = [&](Real shift) {
    EvalError err;
    f.valueOf(k) = b + shift;
    const Real v = evaluatePrepared(f.prepared, f.p, x, err);
    failed = failed || !err.empty();
    return v;
  };
  const Real step[3] = {h, h * q, h * q * q};
  Real d[3];
  for (int i = 0; i < 3; ++i) d[i] = (at(step[i]) - at(-step[i])) / (2 * step[i]);
  const Real centre = at(0);
  const Real tiny = 4 * std::numeric_limits<Real>::epsilon() * (b != 0 ? std::fabs(b) : 1);
  const Real noise = std::fmax(std::fabs(at(tiny) - centre), std::fabs(at(-tiny) - centre));
  f.valueOf(k) = b;
  if (failed || d[2] == 0) return false;
  const Real rounding =
      100 * (noise + std::numeric_limits<Real>::epsilon() * std::fabs(centre)) / step[2];
  // d(s) = slope + c s^2 + ...: each pair of steps gives c and the slope without it.
  const Real c01 = (d[0] - d[1]) / (step[0] * step[0] - step[1] * step[1]);
  const Real c12 = (d[1] - d[2]) / (step[1] * step[1] - step[2] * step[2]);
  const Real first = d[1] - c01 * step[1] * step[1];
  const Real second = d[2] - c12 * step[2] * step[2];
  const Real spread = std::fabs(first - second);
  out.slope = second;
  out.tolerance = 1e-5 * std::fabs(second) + 10 * spread + rounding;
  const bool quadratic =
      std::fabs(c01 - c12) * step[0] * step[0] <= 0.1 * std::fabs(d[0] - d[1]) + rounding;
  return quadratic && spread <= 1e-5 * std::fabs(second) + rounding &&
         rounding <= 1e-3 * std::fabs(second);
}

std::string constantValues(Compiled& f) {
  std::ostringstream text;
  text.precision(17);
  for (int k = 0; k < f.variables.count; ++k)
    text << ", c" << f.variables.slot[static_cast<std::size_t>(k)] << " = " << f.valueOf(k);
  return text.str();
}

// Checks every variable's derivative at x against central differences; returns how many it
// could check.
int checkAgainstDifferences(Compiled& f, Real x) {
  Gradient forward, reverse;
  EvalError err;
  evaluateGradient(f.prepared, f.p, f.variables, x, forward, err);
  if (!err.empty()) return 0;
  f.reverse(x, reverse, err);
  int checked = 0;
  for (int k = 0; k < f.variables.count; ++k) {
    Difference d;
    if (!centralDifference(f, k, x, d)) continue;
    ++checked;
    for (const Gradient* g : {&forward, &reverse})
      EXPECT_NEAR((*g)[static_cast<std::size_t>(k)], d.slope, d.tolerance)
          << (g == &forward ? "forward mode: " : "reverse pass: ") << disassemble(f.code)
          << ", variable c" << f.variables.slot[static_cast<std::size_t>(k)] << " at x = " << x
          << constantValues(f);
  }
  return checked;
}

TEST(Gradient, AgreesWithCentralDifferencesOnTheNistModels) {
  const std::vector<testing::NistCertified> problems = testing::nistCertified();
  ASSERT_EQ(problems.size(), 26u);
  for (const testing::NistCertified& m : problems) {
    SCOPED_TRACE(m.name);
    Compiled f;
    ASSERT_TRUE(f.compile(m.functionText()));
    ASSERT_EQ(f.variables.count, static_cast<int>(m.values.size()));
    // b1, b2, ... are the constants in name order.
    for (int k = 0; k < f.variables.count; ++k)
      f.valueOf(k) = m.values[static_cast<std::size_t>(k)];
    ASSERT_FALSE(m.rows.empty());
    int checked = 0;
    for (std::size_t i = 0; i < m.rows.size(); i += 1 + m.rows.size() / 7)
      checked += checkAgainstDifferences(f, m.rows[i].x);
    // Most of them: a derivative can be too small for differences of the value to see.
    EXPECT_GE(checked, 3 * f.variables.count);
  }
}

// Every number literal of f is 0 or between 1e-3 and 1e3 in magnitude: with larger spreads a
// sum may swallow a constant's share in rounding (1e20 + a is 1e20), and the differences then
// see a slope of 0 where the function's own slope is not.
bool moderateNumbers(const PreparedFunction& f) {
  for (int i = 0; i < f.count; ++i) {
    const Real v = std::fabs(f.steps[static_cast<std::size_t>(i)].value);
    if (v != 0 && (v < 1e-3 || v > 1e3)) return false;
  }
  return true;
}

TEST(Gradient, AgreesWithCentralDifferencesOnRandomFunctions) {
  testing::RandomFunctions random(29);
  int checked = 0;
  for (int i = 0; i < 5000; ++i) {
    Compiled f;
    if (!f.compile(random.text()) || f.variables.count == 0 || !moderateNumbers(f.prepared))
      continue;
    for (int n = 0; n < 4; ++n) {
      // Moderate values: the differences need a neighbourhood where f is smooth.
      for (int k = 0; k < f.variables.count; ++k)
        f.valueOf(k) = (random.below(2000) - 1000) / 300.0;
      checked += checkAgainstDifferences(f, (random.below(2000) - 1000) / 300.0);
    }
  }
  EXPECT_GT(checked, 4000);
}

// ---- The evaluator's own value and faults ----

struct StackErrorReached {};
[[noreturn]] void throwStackError(std::string_view) { throw StackErrorReached{}; }

TEST(Gradient, ValueAndErrorTextAreTheEvaluatorsOnRandomFunctions) {
  testing::RandomFunctions random(31);
  int values = 0, errors = 0;
  constexpr int kRows = 6;
  for (int i = 0; i < 4000; ++i) {
    Compiled f;
    if (!f.compile(random.text())) continue;
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      f.p.constants[static_cast<std::size_t>(k)].value = random.value();
    DataPair rows[kRows];
    int firstFailure = kRows;
    EvalError failureText;
    for (int n = 0; n < kRows; ++n) {
      const Real x = random.value();
      rows[n] = {x, 0};
      EvalError expectedErr, err;
      const Real expected = evaluatePrepared(f.prepared, f.p, x, expectedErr);
      Gradient g;
      const Real value = evaluateGradient(f.prepared, f.p, f.variables, x, g, err);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
          << disassemble(f.code) << " at x = " << x;
      ASSERT_EQ(err.view(), expectedErr.view()) << disassemble(f.code) << " at x = " << x;
      if (err.empty()) {
        ++values;
      } else {
        ++errors;
        for (Real d : g) EXPECT_EQ(d, 0);
        if (firstFailure == kRows) {
          firstFailure = n;
          failureText = err;
        }
      }
    }
    // The reverse pass over the rows as one block: the same values up to the first row that
    // fails, which it names with the same text.
    Real value[kRows], jacobian[MAX_FIT_VARIABLES * kRows];
    EvalError err;
    ASSERT_EQ(
        reverseJacobian(f.prepared, f.p, f.variables, rows, kRows, value, jacobian, kRows, err),
        firstFailure)
        << disassemble(f.code);
    EXPECT_EQ(err.view(), failureText.view()) << disassemble(f.code);
    for (int n = 0; n < firstFailure; ++n) {
      EvalError ignored;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(value[n]),
                std::bit_cast<std::uint64_t>(evaluatePrepared(f.prepared, f.p, rows[n].x, ignored)))
          << disassemble(f.code) << " at x = " << rows[n].x;
    }
  }
  EXPECT_GT(values, 5000);
  EXPECT_GT(errors, 500);
}

TEST(Gradient, TheReversePassOverManyRowsIsForwardModeRowByRow) {
  // Blocks of rows, entries that do not depend on x, a row that fails in the third block.
  Compiled f;
  ASSERT_TRUE(f.compile("a*exp(-b*x)+c*exp(-(x-d)^2/e^2)+ln(x-0.5)*c"));
  const Real values[] = {98, 0.01, 100, 67, 23};
  for (int k = 0; k < 5; ++k) f.valueOf(k) = values[k];
  std::vector<DataPair> rows;
  for (int i = 0; i < 200; ++i) rows.push_back({1 + 0.5 * i, 0});
  rows[150].x = 0.25;  // ln(x - 0.5) fails
  const int m = static_cast<int>(rows.size());
  std::vector<Real> value(rows.size()), jacobian(rows.size() * 5);
  EvalError err;
  ASSERT_EQ(reverseJacobian(f.prepared, f.p, f.variables, rows.data(), m, value.data(),
                            jacobian.data(), m, err),
            150);
  EvalError expected;
  evaluatePrepared(f.prepared, f.p, 0.25, expected);
  EXPECT_EQ(err.view(), expected.view());
  for (int i = 0; i < 150; ++i) {
    Gradient g;
    const Real v =
        evaluateGradient(f.prepared, f.p, f.variables, rows[static_cast<std::size_t>(i)].x, g, err);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value[static_cast<std::size_t>(i)]),
              std::bit_cast<std::uint64_t>(v))
        << i;
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(jacobian[static_cast<std::size_t>(k * m + i)], g[static_cast<std::size_t>(k)],
                  1e-13 * std::fabs(g[static_cast<std::size_t>(k)]) + 1e-300)
          << "row " << i << ", variable " << k;
  }
}

class GradientOfMalformedCode : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProblem(p);
    setFatalErrorHandler(throwStackError);
  }
  void TearDown() override { setFatalErrorHandler(nullptr); }

  Problem p;
  PreparedFunction f;
  GradientVariables v = gradientVariables(nullptr, 0);
  Gradient g;
  EvalError err;
};

TEST_F(GradientOfMalformedCode, EndsTheProgramWhereTheEvaluatorDoes) {
  for (const char* code : {"ZA", "ZZ", "Z\x01", "_1_2"}) {
    prepareFunction(Program{code}, f);
    EXPECT_THROW(evaluateGradient(f, p, v, 1, g, err), StackErrorReached) << code;
    EXPECT_THROW(evaluatePrepared(f, p, 1, err), StackErrorReached) << code;
  }
  // A failure before the malformed place comes first: sqrt(-1), then one operator too many.
  prepareFunction(Program{"_-1GZAA"}, f);
  EvalError expected;
  evaluatePrepared(f, p, 1, expected);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(evaluateGradient(f, p, v, 1, g, err), 0);
  EXPECT_EQ(err.view(), expected.view());
}

}  // namespace
}  // namespace vexa::fit
