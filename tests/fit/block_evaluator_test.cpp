// The block evaluator against the row evaluator: the same bits on every row, the same first
// failing row and error text, the same sums of squares, for the example functions, the NIST
// models and random functions of the compiler's grammar.
#include "fit/block_evaluator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/fatal_error.h"
#include "fit/objective.h"
#include "random_functions.h"

namespace vexa::fit {
namespace {

struct Model {
  const char* name;
  FunctionText text;
  std::vector<std::pair<const char*, Real>> constants;
  Real from, to;  // the range of x
};

// The functions of the examples: decay, peaks, polynomial, oscillation, growth.
const std::vector<Model>& exampleModels() {
  // Built once and handed out by reference. The ranges avoid the functions' limits: the logarithms
  // start at 0.001 instead of 0, and x within 3.9 of zero keeps x/4 inside the domain of asin,
  // while x*x+1 is never below 1 for acosh.
  static const std::vector<Model> models = {
      {"decay", {"a*exp(-b*x)+c"}, {{"a", 5}, {"b", 0.7}, {"c", 0.2}}, 0, 10},
      {"gaussian peak", {"a*exp(-((x-b)/c)^2)"}, {{"a", 3}, {"b", 1.5}, {"c", 0.4}}, -2, 5},
      {"polynomial",
       {"a+", "b*x+", "c*x^2+", "d*x^3+", "e*x^4+", "f*x^5+", "g*x^6+", "h*x^7+", "i*x^8+",
        "j*x^9"},
       {{"a", 1},
        {"b", -2},
        {"c", 0.5},
        {"d", 0.25},
        {"e", -0.125},
        {"f", 1e-2},
        {"g", -1e-3},
        {"h", 1e-4},
        {"i", -1e-5},
        {"j", 1e-6}},
       -3,
       4},
      {"oscillation",
       {"a*sin(b*x+c)*exp(-d*x)"},
       {{"a", 2}, {"b", 3}, {"c", 0.1}, {"d", 0.2}},
       0,
       20},
      {"logistic", {"a/(1+exp(-b*(x-c)))"}, {{"a", 10}, {"b", 1.2}, {"c", 4}}, -5, 15},
      {"power law", {"a*x^b"}, {{"a", 2.5}, {"b", -1.3}}, 0.01, 100},
      {"root", {"-2.5e-3*x^2+sqrt(x^2+1)"}, {}, -50, 50},
      {"logarithmic", {"a*ln(x)+b*log(x)"}, {{"a", 1.5}, {"b", -0.5}}, 0.001, 1000},
      {"inverse functions",
       {"atan(x)+asin(x/4)-acos(x/5)+tanh(x)", "+asinh(x)-atanh(x/6)+acosh(x*x+1)"},
       {},
       -3.9,
       3.9},
      {"hyperbolic", {"sinh(a*x)/cosh(x)-tan(x/10)"}, {{"a", 0.5}}, -20, 20},
  };
  return models;
}

// The NIST certified problems, with their certified values and the range of their data.
const std::vector<Model>& nistModels() {
  // These supply realistic functions and magnitudes; the fit itself is not repeated, and x is
  // spread evenly over the range. "pi" is an ordinary constant that has to be given its value like
  // the others.
  static const std::vector<Model> models = {
      {"Bennett5",
       {"b1*(b2+x)^(-1/b3)"},
       {{"b1", -2.5235058043e3}, {"b2", 4.6736564644e1}, {"b3", 9.3218483193e-1}},
       7.447168,
       12.27224},
      {"BoxBOD", {"b1*(1-exp(-b2*x))"}, {{"b1", 2.1380940889e2}, {"b2", 5.4723748542e-1}}, 1, 10},
      {"Chwirut1",
       {"exp(-b1*x)/(b2+b3*x)"},
       {{"b1", 1.9027818370e-1}, {"b2", 6.1314004477e-3}, {"b3", 1.0530908399e-2}},
       0.5,
       6},
      {"DanWood", {"b1*x^b2"}, {{"b1", 7.6886226176e-1}, {"b2", 3.8604055871}}, 1.309, 1.68},
      {"ENSO",
       {"b1+b2*cos(2*pi*x/12)+b3*sin(2*pi*x/12)", "+b5*cos(2*pi*x/b4)+b6*sin(2*pi*x/b4)",
        "+b8*cos(2*pi*x/b7)+b9*sin(2*pi*x/b7)"},
       {{"b1", 1.0510749193e1},
        {"b2", 3.0762128085},
        {"b3", 5.3280138227e-1},
        {"b4", 4.4311088700e1},
        {"b5", -1.6231428586},
        {"b6", 5.2554493756e-1},
        {"b7", 2.6887614440e1},
        {"b8", 2.1232288488e-1},
        {"b9", 1.4966870418},
        {"pi", 3.14159265358979}},
       1,
       168},
      {"Eckerle4",
       {"(b1/b2)*exp(-0.5*((x-b3)/b2)^2)"},
       {{"b1", 1.5543827178}, {"b2", 4.0888321754}, {"b3", 4.5154121844e2}},
       400,
       500},
      {"Gauss1",
       {"b1*exp(-b2*x)+b3*exp(-(x-b4)^2/b5^2)", "+b6*exp(-(x-b7)^2/b8^2)"},
       {{"b1", 9.8778210871e1},
        {"b2", 1.0497276517e-2},
        {"b3", 1.0048990633e2},
        {"b4", 6.7481111276e1},
        {"b5", 2.3129773360e1},
        {"b6", 7.1994503004e1},
        {"b7", 1.7899805021e2},
        {"b8", 1.8389389025e1}},
       1,
       250},
      {"Hahn1",
       {"(b1+b2*x+b3*x^2+b4*x^3)/", "(1+b5*x+b6*x^2+b7*x^3)"},
       {{"b1", 1.0776351733},
        {"b2", -1.2269296921e-1},
        {"b3", 4.0863750610e-3},
        {"b4", -1.4262662514e-6},
        {"b5", -5.7609940901e-3},
        {"b6", 2.4053735503e-4},
        {"b7", -1.2314450199e-7}},
       14.13,
       851.61},
      {"Kirby2",
       {"(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)"},
       {{"b1", 1.6745063063},
        {"b2", -1.3927397867e-1},
        {"b3", 2.5961181191e-3},
        {"b4", -1.7241811870e-3},
        {"b5", 2.1664802578e-5}},
       9.65,
       371.3},
      {"Lanczos1",
       {"b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x)"},
       {{"b1", 9.5100000027e-2},
        {"b2", 1.0000000001},
        {"b3", 8.6070000013e-1},
        {"b4", 3.0000000002},
        {"b5", 1.5575999998},
        {"b6", 5.0000000001}},
       0,
       1.15},
      {"MGH09",
       {"b1*(x^2+x*b2)/(x^2+x*b3+b4)"},
       {{"b1", 1.9280693458e-1},
        {"b2", 1.9128232873e-1},
        {"b3", 1.2305650693e-1},
        {"b4", 1.3606233068e-1}},
       0.0625,
       4},
      {"MGH10",
       {"b1*exp(b2/(x+b3))"},
       {{"b1", 5.6096364710e-3}, {"b2", 6.1813463463e3}, {"b3", 3.4522363462e2}},
       50,
       125},
      {"MGH17",
       {"b1+b2*exp(-x*b4)+b3*exp(-x*b5)"},
       {{"b1", 3.7541005211e-1},
        {"b2", 1.9358469127},
        {"b3", -1.4646871366},
        {"b4", 1.2867534640e-2},
        {"b5", 2.2122699662e-2}},
       0,
       320},
      {"Misra1a",
       {"b1*(1-exp(-b2*x))"},
       {{"b1", 2.3894212918e2}, {"b2", 5.5015643181e-4}},
       77.6,
       760},
      {"Misra1b",
       {"b1*(1-(1+b2*x/2)^(-2))"},
       {{"b1", 3.3799746163e2}, {"b2", 3.9039091287e-4}},
       77.6,
       760},
      {"Misra1c",
       {"b1*(1-(1+2*b2*x)^(-.5))"},
       {{"b1", 6.3642725809e2}, {"b2", 2.0813627256e-4}},
       77.6,
       760},
      {"Misra1d",
       {"b1*b2*x*((1+b2*x)^(-1))"},
       {{"b1", 4.3736970754e2}, {"b2", 3.0227324449e-4}},
       77.6,
       760},
      // Two predictors: the temperature is a constant here.
      {"Nelson",
       {"b1-b2*x*exp(-b3*t)"},
       {{"b1", 2.5906836021}, {"b2", 5.6177717026e-9}, {"b3", -5.7701013174e-2}, {"t", 180}},
       1,
       64},
      {"Rat42",
       {"b1/(1+exp(b2-b3*x))"},
       {{"b1", 7.2462237576e1}, {"b2", 2.6180768402}, {"b3", 6.7359200066e-2}},
       9,
       79},
      {"Rat43",
       {"b1/((1+exp(b2-b3*x))^(1/b4))"},
       {{"b1", 6.9964151270e2},
        {"b2", 5.2771253025},
        {"b3", 7.5962938329e-1},
        {"b4", 1.2792483859}},
       1,
       15},
      {"Roszman1",
       {"b1-b2*x-atan(b3/(x-b4))/pi"},
       {{"b1", 2.0196866396e-1},
        {"b2", -6.1953516256e-6},
        {"b3", 1.2044556708e3},
        {"b4", -1.8134269537e2},
        {"pi", 3.14159265358979}},
       -4868.68,
       -464.17},
      {"Thurber",
       {"(b1+b2*x+b3*x^2+b4*x^3)/", "(1+b5*x+b6*x^2+b7*x^3)"},
       {{"b1", 1.2881396800e3},
        {"b2", 1.4910792535e3},
        {"b3", 5.8323836877e2},
        {"b4", 7.5416644291e1},
        {"b5", 9.6629502864e-1},
        {"b6", 3.9797285797e-1},
        {"b7", 4.9727297349e-2}},
       -3.067,
       2.2},
  };
  return models;
}

// Stricter than ==: it tells 0 from -0, and it accepts a NaN as equal to a NaN with the same bits,
// which == would refuse.
bool sameBits(Real a, Real b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What evaluatePrepared row by row gives: the values up to the first failing row, its index
// (n when none fails) and its error text.
struct RowByRow {
  // The value returned for the failing row is included, so after a failure at row 3 there are four
  // values. expectSameRows relies on this.
  std::vector<Real> y;
  int failedRow;
  std::string error;
};

// The reference for the block evaluator. failedRow starts as the row count and is overwritten only
// by a failure, after which no later row is evaluated.
RowByRow rowByRow(const PreparedFunction& f, const Problem& p, const std::vector<Real>& x) {
  RowByRow out{{}, static_cast<int>(x.size()), {}};
  EvalError err;
  for (std::size_t i = 0; i < x.size(); ++i) {
    out.y.push_back(evaluatePrepared(f, p, x[i], err));
    if (!err.empty()) {
      out.failedRow = static_cast<int>(i);
      out.error = std::string(err.view());
      break;
    }
  }
  return out;
}

// The fit objective as the row loop computes it.
Real sumRowByRow(const PreparedFunction& f, const Problem& p, const std::vector<DataPair>& rows,
                 Residuals kind, std::string& error) {
  // On a failure the sum of the rows before it is returned together with the error text. The tests
  // compare this partial sum as well, so the block version must stop adding at the same row.
  Real sum = 0;
  EvalError err;
  for (const DataPair& row : rows) {
    Real r = evaluatePrepared(f, p, row.x, err) - row.y;
    if (!err.empty()) {
      error = std::string(err.view());
      return sum;
    }
    // A measured value of 0 cannot be divided by, so such a row counts with its absolute residual
    // even in a relative sum.
    if (kind == Residuals::Relative && row.y != 0) r = r / row.y;
    // Rounding depends on the order of additions. The squares must be added one by one in row
    // order; partial sums per block could give other last bits.
    sum = sum + r * r;
  }
  // The caller's text may still hold an earlier message.
  error.clear();
  return sum;
}

constexpr Real kUntouched = -123456.75;

class BlockEvaluator : public ::testing::Test {
 protected:
  void SetUp() override { resetProblem(p); }

  // Compiles a text into `prepared`, with the constants named set.
  void prepare(const FunctionText& text, const std::vector<std::pair<const char*, Real>>& values) {
    Program code;
    ErrorPosition where;
    ASSERT_EQ(compileText(p, text, code, where), 0) << text[0];
    prepareFunction(code, prepared);
    for (const auto& [name, value] : values)
      for (auto& c : p.constants)
        if (c.name == name) c.value = value;
  }

  // The block evaluation of rows x (with `blocks`, the prepared function unless given) against
  // the row loop: same values, same failing row and text, rows after it untouched. Returns the
  // failing row.
  int expectSameRows(const std::vector<Real>& x, const std::string& what,
                     const PreparedFunction* blocks = nullptr) {
    const RowByRow expected = rowByRow(prepared, p, x);
    std::vector<Real> y(x.size(), kUntouched);
    EvalError err;
    const int failed = evaluateRows(blocks ? *blocks : prepared, p, x.data(), y.data(),
                                    static_cast<int>(x.size()), err);
    EXPECT_EQ(failed, expected.failedRow) << what;
    EXPECT_EQ(std::string(err.view()), expected.error) << what;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const Real want = i < expected.y.size() ? expected.y[i] : kUntouched;
      if (!sameBits(y[i], want)) {
        ADD_FAILURE() << what << ": row " << i << " at x = " << x[i] << " gives " << y[i]
                      << " instead of " << want;
        break;
      }
    }
    return failed;
  }

  void expectSameSums(const std::vector<DataPair>& rows, const std::string& what,
                      const PreparedFunction* blocks = nullptr) {
    for (Residuals kind : {Residuals::Absolute, Residuals::Relative}) {
      std::string expectedError;
      const Real expected = sumRowByRow(prepared, p, rows, kind, expectedError);
      EvalError err;
      const Real sum = sumOfSquares(blocks ? *blocks : prepared, p, rows.data(),
                                    static_cast<int>(rows.size()), kind, err);
      EXPECT_TRUE(sameBits(sum, expected)) << what << ": " << sum << " instead of " << expected;
      EXPECT_EQ(std::string(err.view()), expectedError) << what;
    }
  }

  Problem p;
  PreparedFunction prepared;
};

// n evenly spaced values from `from` to `to`.
std::vector<Real> spread(Real from, Real to, int n) {
  std::vector<Real> x(static_cast<std::size_t>(n));
  // n must be at least 2 because of the division by n - 1. Multiplying before dividing makes round
  // points exact: from -1 to 1 with n = 301, i = 150 gives -1 + 2 * 150 / 300 = 0, which the test
  // with gaps depends on.
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = from + (to - from) * i / (n - 1);
  return x;
}

TEST_F(BlockEvaluator, ExamplesAndNistModelsGiveTheSameBitsOnEveryRow) {
  // A copy, since the example list is shared and the NIST models are appended to it here.
  std::vector<Model> models = exampleModels();
  models.insert(models.end(), nistModels().begin(), nistModels().end());
  for (const Model& model : models) {
    SCOPED_TRACE(model.name);
    prepare(model.text, model.constants);
    // The largest number of rows the program's data can have, so the evaluation runs across
    // several blocks.
    const std::vector<Real> x = spread(model.from, model.to, MAX_DATA_PAIRS);
    EXPECT_EQ(expectSameRows(x, model.name), MAX_DATA_PAIRS);
    // Data near the function, some of it 0, for both kinds of residual.
    std::vector<DataPair> rows;
    EvalError err;
    // Rows 0, 7, 14 and so on get the value 0 and reach the special case of the relative residual.
    // The others are off by 0 to 4 thousandths: row 8 is the function times 1.003, so the
    // residuals are small but mostly not 0.
    for (std::size_t i = 0; i < x.size(); ++i)
      rows.push_back({x[i], i % 7 == 0 ? 0
                                       : evaluatePrepared(prepared, p, x[i], err) *
                                             (1 + 1e-3 * static_cast<Real>(i % 5))});
    expectSameSums(rows, model.name);
  }
}

TEST_F(BlockEvaluator, EveryFaultIsFoundAtItsRowWithItsText) {
  struct Fault {
    FunctionText text;
    Real bad;  // an x at which the function fails
    const char* error;
  };
  const Fault faults[] = {
      {{"ln(x)+1"}, 0, "!ln(0)"},         {{"sqrt(x-1)*2"}, -3, "!sqrt(-4)"},
      {{"x*x*1e30"}, 1e10, "!Overflow"},  {{"1/(x-1)^2"}, 1, "!DivByZero"},  // a pole
      {{"asin(x/2)"}, 4, "!asin(2)"},     {{"exp(x)"}, 100, "!exp(100)"},
      {{"atanh(x/3)"}, -3, "!atanh(-1)"}, {{"x^0.5"}, -4, "!pow(-4)"},
  };
  // Rows 0..1999 of good x in 1.1..2; one bad x at rows on both sides of block boundaries.
  const std::vector<Real> good = spread(1.1, 2, MAX_DATA_PAIRS);
  for (const Fault& fault : faults) {
    prepare(fault.text, {});
    for (int row : {0, 1, kEvalBlockRows - 1, kEvalBlockRows, 1000, MAX_DATA_PAIRS - 1}) {
      std::vector<Real> x = good;
      x[static_cast<std::size_t>(row)] = fault.bad;
      x.back() = fault.bad;  // a second failure later on must not count
      const std::string what = fault.text[0] + " failing at row " + std::to_string(row);
      EXPECT_EQ(expectSameRows(x, what), row) << what;
      EvalError err;
      std::vector<Real> y(x.size());
      evaluateRows(prepared, p, x.data(), y.data(), static_cast<int>(x.size()), err);
      EXPECT_EQ(err.view(), fault.error) << what;
      std::vector<DataPair> rows;
      for (Real v : x) rows.push_back({v, 1});
      expectSameSums(rows, what);
    }
  }
}

// What a run of random functions met.
struct RandomRun {
  int compiled = 0, failures = 0, lateFailures = 0;
  int complete = 0;  // functions that every row evaluated
  int shared = 0;    // functions with an operation shared by two places in the code
  int worked = 0;    // functions with a part a search works out ahead
};

// The number of operations in f's steps: what the graph has as nodes when nothing is shared.
int operationSteps(const PreparedFunction& f) {
  using Op = PreparedFunction::StepOp;
  int n = 0;
  for (int s = 0; s < f.count; ++s) {
    const Op op = f.steps[static_cast<std::size_t>(s)].op;
    n += op != Op::PushVariable && op != Op::PushConstant && op != Op::PushNumber &&
         op != Op::Finish && op != Op::StackError;
  }
  return n;
}

class RandomBlocks : public BlockEvaluator {
 protected:
  void TearDown() override { useWideRows(true); }

  // Two rows an instruction, and four where the processor can: each must give the row's bits.
  static std::vector<bool> widths() {
    std::vector<bool> wide = {false};
    if (wideRowsAvailable()) wide.push_back(true);
    return wide;
  }

  // count random functions (of textWithRepeats when repeats) at random constants, over rows
  // that now and then fail: the block evaluation against the row loop. With `search`, the
  // block evaluation is that of a search moving some of the function's constants.
  RandomRun compare(std::uint64_t seed, int count, bool repeats, bool search) {
    testing::RandomFunctions random(seed);
    RandomRun run;
    PreparedFunction special;
    for (int i = 0; i < count && !HasFailure(); ++i) {
      Program code;
      if (!random.postfix(p, code, repeats)) continue;
      ++run.compiled;
      prepareFunction(code, prepared);
      if (prepared.graph.nodeCount < operationSteps(prepared)) ++run.shared;
      for (int k = 1; k <= MAX_CONSTANTS; ++k)
        p.constants[static_cast<std::size_t>(k)].value =
            random.below(3) == 0 ? random.value() : 0.5 + random.below(100) / 50.0;
      if (search) {
        std::vector<int> moving;
        for (int k = 0; k < p.constantCount; ++k)
          if (random.below(2) == 0) moving.push_back(p.constantOrder[static_cast<std::size_t>(k)]);
        FixedConstants fixed;
        specialiseForSearch(prepared, p, moving, special, fixed);
        for (int n = 0; n < special.graph.nodeCount; ++n)
          if (special.graph.nodes[static_cast<std::size_t>(n)].op == 0) {
            ++run.worked;
            break;
          }
      }
      const PreparedFunction* blocks = search ? &special : nullptr;
      // Mostly quiet rows, now and then any value at all: faults fall anywhere.
      std::vector<Real> x(static_cast<std::size_t>(1 + random.below(3 * kEvalBlockRows)));
      for (Real& v : x)
        v = random.below(40) == 0 ? random.value() : 0.1 + random.below(1000) / 500.0;
      const int failed = expectSameRows(x, disassemble(code), blocks);
      if (failed < static_cast<int>(x.size())) ++run.failures;
      if (failed == static_cast<int>(x.size())) ++run.complete;
      if (failed >= kEvalBlockRows && failed < static_cast<int>(x.size())) ++run.lateFailures;
      std::vector<DataPair> rows;
      for (Real v : x) rows.push_back({v, random.below(5) == 0 ? 0 : random.value()});
      expectSameSums(rows, disassemble(code), blocks);
      if (p.constantCount > 100) resetProblem(p);
    }
    return run;
  }
};

TEST_F(RandomBlocks, RandomFunctionsAgreeRowByRow) {
  for (bool wide : widths()) {
    SCOPED_TRACE(wide ? "four rows an instruction" : "two rows an instruction");
    useWideRows(wide);
    const RandomRun run = compare(21, 3000, false, false);
    EXPECT_GT(run.compiled, 2000);
    EXPECT_GT(run.failures, 300);
    EXPECT_GT(run.lateFailures, 50);
  }
}

TEST_F(RandomBlocks, RepeatedPartsAreWorkedOutOnceWithTheSameBits) {
  for (bool wide : widths()) {
    SCOPED_TRACE(wide ? "four rows an instruction" : "two rows an instruction");
    useWideRows(wide);
    const RandomRun run = compare(22, 3000, true, false);
    EXPECT_GT(run.compiled, 2000);
    EXPECT_GT(run.shared, run.compiled / 2);
    EXPECT_GT(run.complete, 500);
    EXPECT_GT(run.failures, 300);
    EXPECT_GT(run.lateFailures, 50);
  }
}

TEST_F(RandomBlocks, PartsASearchDoesNotMoveAreWorkedOutAheadWithTheSameBits) {
  for (bool repeats : {false, true}) {
    useWideRows(repeats);  // two rows an instruction with one kind of text, four with the other
    const RandomRun run = compare(repeats ? 24 : 23, 2000, repeats, true);
    EXPECT_GT(run.compiled, 1400);
    EXPECT_GT(run.worked, run.compiled / 3);
    EXPECT_GT(run.complete, 300);
    EXPECT_GT(run.failures, 200);
  }
}

TEST_F(BlockEvaluator, GoingOnPastFailingRowsListsEveryRow) {
  // A table or a curve with gaps: call again from the row after each failure.
  prepare({"sqrt(x)+ln(x)"}, {});
  // The step is 2/300. Rows 0 to 149 are negative, row 150 is exactly 0, and the 150 rows after it
  // are good.
  const std::vector<Real> x = spread(-1, 1, 301);  // x = 0 fails in ln, x < 0 in sqrt
  std::vector<Real> y(x.size());
  std::vector<std::string> texts(x.size());
  EvalError err;
  // The header has no increment because the body moves row on. evaluateRows counts from the
  // pointers it is given, so its result is added to row. After a failure the text is stored and
  // the row skipped. From row 151 the call returns 150, row becomes 301 and the loop ends.
  for (int row = 0; row < static_cast<int>(x.size());) {
    row += evaluateRows(prepared, p, x.data() + row, y.data() + row,
                        static_cast<int>(x.size()) - row, err);
    if (row < static_cast<int>(x.size()))
      texts[static_cast<std::size_t>(row++)] = std::string(err.view());
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The failing rows are compared too: each call that failed must have left its value in y. For
    // good rows the stored text is empty, so the row evaluator must leave no error from the row
    // before.
    const Real expected = evaluatePrepared(prepared, p, x[i], err);
    EXPECT_TRUE(sameBits(y[i], expected)) << i;
    EXPECT_EQ(texts[i], std::string(err.view())) << i;
  }
  // At x = 0 the square root succeeds and the logarithm fails, so the error comes from the second
  // function of the text.
  EXPECT_EQ(texts[150], "!ln(0)");
  EXPECT_EQ(texts[0], "!sqrt(-1)");
}

TEST_F(BlockEvaluator, NegatedZeroStaysPositiveForEveryKindOfEntry) {
  // A constant (the same in every row), x itself, and a value per row.
  for (const char* text : {"-a", "-x", "-(x*a)", "(-a)*x"}) {
    // With a = 0 and x = 0 each of the four texts negates a zero, which plain floating-point
    // negation would turn into -0.
    prepare({text}, {{"a", 0}});
    const std::vector<Real> x = {0, 0, 0};
    EXPECT_EQ(expectSameRows(x, text), 3) << text;
    std::vector<Real> y(3);
    EvalError err;
    // Evaluated again because expectSameRows keeps its results to itself. The sign bit has to be
    // read directly, as -0 == 0 is true and an ordinary comparison would miss the difference.
    evaluateRows(prepared, p, x.data(), y.data(), 3, err);
    EXPECT_FALSE(std::signbit(y[0])) << text;
  }
}

TEST_F(BlockEvaluator, AnExponentialBelowTheRangeIsZeroWhateverItsArgument) {
  // e^a is 0 where a < -88, also where a is worked out row by row first (in rows the
  // exponential may write over once it no longer needs them) or is a constant's. Beyond x = 88
  // all but the first function are 0, and so are their sums of squares.
  const std::pair<const char*, Real> functions[] = {
      {"exp(x-400)", 0}, {"a*exp(-x)", 2}, {"1e30*exp(-(x*a))", 1}, {"exp(-a)*x", 150}};
  for (const auto& [text, a] : functions) {
    prepare({text}, {{"a", a}});
    const std::vector<Real> x = spread(90, 400, 300);
    EXPECT_EQ(expectSameRows(x, text), 300);
    std::vector<DataPair> rows;
    for (Real v : x) rows.push_back({v, 0});
    expectSameSums(rows, text);
  }
}

TEST_F(BlockEvaluator, SumOfSquaresIsTheFitObjectiveOverTheBlock) {
  // The search's objective adds the rows of the fitting block one by one; sumOfSquares over the
  // same rows gives its bits and its error text.
  testing::RandomFunctions random(5);
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    Program code;
    if (!random.postfix(p, code)) continue;
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      p.constants[static_cast<std::size_t>(k)].value = 0.5 + random.below(100) / 50.0;
    p.dataCount = 1 + random.below(300);
    for (int row = 1; row <= p.dataCount; ++row)
      p.data[static_cast<std::size_t>(row)] = {
          random.below(30) == 0 ? random.value() : 0.1 + random.below(1000) / 500.0,
          random.below(4) == 0 ? 0 : random.value()};
    p.blockFirst = 1 + random.below(p.dataCount);
    p.blockLast = p.blockFirst + random.below(300);
    const RowRange rows = fittingRows(p);
    for (bool relative : {false, true}) {
      EvalError expectedError, err;
      const Real expected = blockSumOfSquares(p, code, relative, expectedError);
      const Real sum = sumOfSquares(p, code, p.data.data() + rows.first, rows.count(),
                                    relative ? Residuals::Relative : Residuals::Absolute, err);
      ASSERT_TRUE(sameBits(sum, expected)) << disassemble(code) << ": " << sum << " " << expected;
      ASSERT_EQ(err.view(), expectedError.view()) << disassemble(code);
      ++compared;
    }
  }
  EXPECT_GT(compared, 500);
}

TEST_F(BlockEvaluator, WeightedSumOfSquaresDividesEachResidualBySigma) {
  // Row by row with the evaluator: r = f(x) - y, over y for a relative residual, over sigma.
  testing::RandomFunctions random(11);
  int compared = 0;
  for (int i = 0; i < 200; ++i) {
    Program code;
    if (!random.postfix(p, code)) continue;
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      p.constants[static_cast<std::size_t>(k)].value = 0.5 + random.below(100) / 50.0;
    const int n = 1 + random.below(200);
    std::vector<DataPair> rows(static_cast<std::size_t>(n));
    std::vector<Real> sigma(rows.size()), ones(rows.size(), 1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      rows[row] = {0.1 + random.below(1000) / 500.0, random.below(4) == 0 ? 0 : random.value()};
      sigma[row] = 0.01 + random.below(1000) / 100.0;
    }
    for (Residuals kind : {Residuals::Absolute, Residuals::Relative}) {
      EvalError expectedError, err, plainErr;
      Real expected = 0;
      for (std::size_t row = 0; row < rows.size() && expectedError.empty(); ++row) {
        const Real f = evaluateFunction(p, code, rows[row].x, expectedError);
        if (!expectedError.empty()) break;
        Real r = f - rows[row].y;
        if (kind == Residuals::Relative && rows[row].y != 0) r = r / rows[row].y;
        r = r / sigma[row];
        expected = expected + r * r;
      }
      const Real sum = sumOfSquares(p, code, rows.data(), n, kind, err, sigma.data());
      ASSERT_TRUE(sameBits(sum, expected)) << disassemble(code) << ": " << sum << " " << expected;
      ASSERT_EQ(err.view(), expectedError.view()) << disassemble(code);
      // A sigma of 1 everywhere changes no bit of the unweighted sum.
      const Real plain = sumOfSquares(p, code, rows.data(), n, kind, plainErr);
      ASSERT_TRUE(sameBits(sumOfSquares(p, code, rows.data(), n, kind, err, ones.data()), plain));
      ++compared;
    }
  }
  EXPECT_GT(compared, 200);
}

struct StackErrorReached {};
// The handler must not return to the evaluator, hence the exception: it leaves the evaluation and
// lets the test observe that the bad instruction was reached.
[[noreturn]] void throwStackError(std::string_view) { throw StackErrorReached{}; }

TEST_F(BlockEvaluator, MalformedCodeEndsTheProgramWhereTheRowsWouldReachIt) {
  // 1/x, then a byte that is no instruction: x = 0 fails before it, any other x reaches it.
  setFatalErrorHandler(throwStackError);
  prepareFunction(Program{"_1ZDW"}, prepared);
  const std::vector<Real> zerosFirst = {0, 0, 5};
  std::vector<Real> y(3);
  EvalError err;
  EXPECT_EQ(evaluateRows(prepared, p, zerosFirst.data(), y.data(), 3, err), 0);
  EXPECT_EQ(err.view(), "!DivByZero");
  const std::vector<Real> fiveFirst = {5, 0};
  EXPECT_THROW(evaluateRows(prepared, p, fiveFirst.data(), y.data(), 2, err), StackErrorReached);
  const std::vector<DataPair> rows = {{5, 1}};
  EXPECT_THROW(sumOfSquares(prepared, p, rows.data(), 1, Residuals::Absolute, err),
               StackErrorReached);
  setFatalErrorHandler(nullptr);
}

TEST_F(BlockEvaluator, ResultsInPlaceAndFromTheCode) {
  prepare({"a*exp(-b*x)+c"}, {{"a", 2}, {"b", 0.5}, {"c", 1}});
  std::vector<Real> x = spread(0, 5, 200);
  const RowByRow expected = rowByRow(prepared, p, x);
  EvalError err;
  EXPECT_EQ(evaluateRows(prepared, p, x.data(), x.data(), 200, err), 200);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(sameBits(x[i], expected.y[i])) << i;

  // The code's own decoded form, and the objective, without a prepared function at hand.
  Program code;
  ErrorPosition where;
  ASSERT_EQ(compileText(p, {"a*exp(-b*x)+c"}, code, where), 0);
  std::vector<Real> y(200);
  x = spread(0, 5, 200);
  EXPECT_EQ(evaluateRows(p, code, x.data(), y.data(), 200, err), 200);
  EXPECT_TRUE(sameBits(y[199], expected.y[199]));
  const std::vector<DataPair> rows = {{0, 3}, {1, 2}, {2, 0}};
  std::string error;
  EXPECT_TRUE(sameBits(sumOfSquares(p, code, rows.data(), 3, Residuals::Relative, err),
                       sumRowByRow(prepared, p, rows, Residuals::Relative, error)));
  EXPECT_EQ(sumOfSquares(p, code, rows.data(), 0, Residuals::Absolute, err), 0);
  EXPECT_EQ(evaluateRows(p, code, x.data(), y.data(), 0, err), 0);
  EXPECT_TRUE(err.empty());
}

}  // namespace
}  // namespace vexa::fit
