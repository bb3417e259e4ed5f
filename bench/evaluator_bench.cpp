// Speed of the expression evaluator beside the same functions written in C++ (the same
// operations in the same order, so the same bits: checked before every run) and, where the
// library is installed, beside muparser's bulk evaluation.
//
//   Rows/...      2000 independent rows, as a fit evaluates its data: block evaluation, the row
//                 evaluator, native C++ and muparser; the ns/row counter compares them.
//   Objective/... the fit objective over 2000 data rows: sumOfSquares against a native loop.
//   Chained/...   each x from the previous result: the time of one evaluation, start to end.
//
// On a shared machine: taskset -c N vexa_bench --benchmark_repetitions=15
// --benchmark_report_aggregates_only=true, and compare the medians or the minimums.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"

#ifdef VEXA_BENCH_MUPARSER
#include <muParser.h>
#ifdef VEXA_BENCH_OPENMP
#include <omp.h>
#endif
#endif

namespace {

using vexa::Real;
using namespace vexa::fit;

constexpr int kRows = 2000;

// The rows' x: 0.01 .. 2.009.
std::vector<Real> sweep() {
  std::vector<Real> x(kRows);
  for (int i = 0; i < kRows; ++i) x[static_cast<std::size_t>(i)] = 0.01 + i * 0.001;
  return x;
}

// Each x from the previous result: the evaluation cannot start before the last one ended.
Real chainX(Real previous) { return 0.5 + previous * 1e-30; }

// The values of constants a..j, in the problem and in the native functions: 0.5, 0.25, ...
Real constantValue(int k) { return std::ldexp(1.0, -k); }

// ---- The functions, as text and in C++ ----

// A power as the evaluator computes it, for the positive bases of these runs.
inline Real power(Real a, Real b) { return std::exp(std::log(a) * b); }

struct Function {
  const char* name;
  FunctionText text;
  const char* muparserText;
  Real (*native)(const Real* k, Real x);  // k[0..9]: the constants a..j
};

Real decayNative(const Real* k, Real x) { return k[0] * std::exp(-k[1] * x) + k[2]; }

Real rootNative(const Real*, Real x) { return -2.5e-3 * power(x, 2) + std::sqrt(power(x, 2) + 1); }

Real polynomialNative(const Real* k, Real x) {
  return k[0] + k[1] * x + k[2] * power(x, 2) + k[3] * power(x, 3) + k[4] * power(x, 4) +
         k[5] * power(x, 5) + k[6] * power(x, 6) + k[7] * power(x, 7) + k[8] * power(x, 8) +
         k[9] * power(x, 9);
}

// The polynomial with its powers multiplied out: faster, but other bits.
Real polynomialByProducts(const Real* k, Real x) {
  const Real x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x3 * x3, x7 = x6 * x,
             x8 = x4 * x4, x9 = x8 * x;
  return k[0] + k[1] * x + k[2] * x2 + k[3] * x3 + k[4] * x4 + k[5] * x5 + k[6] * x6 + k[7] * x7 +
         k[8] * x8 + k[9] * x9;
}

const Function kDecay = {"Decay", {"a*exp(-b*x)+c"}, "a*exp(-b*x)+c", decayNative};
const Function kRoot = {"Root", {"-2.5e-3*x^2+sqrt(x^2+1)"}, "-2.5e-3*x^2+sqrt(x^2+1)", rootNative};
const Function kPolynomial = {
    "Polynomial",
    {"a+", "b*x+", "c*x^2+", "d*x^3+", "e*x^4+", "f*x^5+", "g*x^6+", "h*x^7+", "i*x^8+", "j*x^9"},
    "a+b*x+c*x^2+d*x^3+e*x^4+f*x^5+g*x^6+h*x^7+i*x^8+j*x^9",
    polynomialNative};

// A problem holding the compiled postfix code of a function and its decoded form.
struct Compiled {
  Problem problem;
  Program code;
  PreparedFunction prepared;
  Real k[10];

  explicit Compiled(const Function& f) {
    resetProblem(problem);
    ErrorPosition where;
    if (compileText(problem, f.text, code, where) != 0) std::abort();
    prepareFunction(code, prepared);
    for (int i = 0; i < 10; ++i) k[i] = constantValue(i + 1);
    // Constants a..j take slots 1..10 in the order met, which is their alphabetical order.
    for (int slot = 1; slot <= 10; ++slot) {
      const std::string& name = problem.constants[static_cast<std::size_t>(slot)].name;
      if (!name.empty()) problem.constants[static_cast<std::size_t>(slot)].value = k[name[0] - 'a'];
    }
  }
};

// False, with the run marked, when the native version does not give the evaluator's bits.
bool nativeAgrees(benchmark::State& state, const Function& f, const Compiled& c) {
  EvalError err;
  for (Real x : sweep()) {
    const Real evaluated = evaluatePrepared(c.prepared, c.problem, x, err);
    if (!err.empty() || evaluated != f.native(c.k, x)) {
      state.SkipWithError("the native function does not compute what the evaluator computes");
      return false;
    }
  }
  return true;
}

void perRow(benchmark::State& state) {
  state.counters["ns/row"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Rows ----

// Times `evaluate(x, y)`, which fills y[0..ROWS-1] from the sweep's x, and reports ns per row.
template <class Evaluate>
void timeRows(benchmark::State& state, Evaluate evaluate) {
  const std::vector<Real> x = sweep();
  std::vector<Real> y(kRows);
  for (auto _ : state) {
    evaluate(x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perRow(state);
}

void rowsBlock(benchmark::State& state, const Function& f) {
  Compiled c(f);
  EvalError err;
  timeRows(state, [&](const Real* x, Real* y) {
    if (evaluateRows(c.prepared, c.problem, x, y, kRows, err) != kRows)
      state.SkipWithError("evaluation error");
  });
}

void rowsPrepared(benchmark::State& state, const Function& f) {
  Compiled c(f);
  EvalError err;
  timeRows(state, [&](const Real* x, Real* y) {
    for (int i = 0; i < kRows; ++i) y[i] = evaluatePrepared(c.prepared, c.problem, x[i], err);
  });
}

void rowsFunction(benchmark::State& state, const Function& f) {
  Compiled c(f);
  EvalError err;
  timeRows(state, [&](const Real* x, Real* y) {
    for (int i = 0; i < kRows; ++i) y[i] = evaluateFunction(c.problem, c.code, x[i], err);
  });
}

// The constants from memory, as the evaluator's are.
void runNativeRows(benchmark::State& state, Real (*native)(const Real*, Real), const Real* values) {
  Real k[10];
  std::copy_n(values, 10, k);
  benchmark::DoNotOptimize(k);
  timeRows(state, [&](const Real* x, Real* y) {
    for (int i = 0; i < kRows; ++i) y[i] = native(k, x[i]);
  });
}

void rowsNative(benchmark::State& state, const Function& f) {
  Compiled c(f);
  if (nativeAgrees(state, f, c)) runNativeRows(state, f.native, c.k);
}

void rowsByProducts(benchmark::State& state) {
  Compiled c(kPolynomial);
  runNativeRows(state, polynomialByProducts, c.k);
}

#ifdef VEXA_BENCH_MUPARSER
// muparser's bulk mode reads every variable as an array of one value per row; the constants
// are variables too, since a fit changes them between evaluations.
void rowsMuparser(benchmark::State& state, const Function& f) {
#ifdef VEXA_BENCH_OPENMP
  omp_set_num_threads(1);  // one thread, as the other runs
#endif
  std::vector<Real> x = sweep();
  std::vector<Real> y(kRows);
  std::vector<std::vector<Real>> constants(10);
  mu::Parser parser;
  for (int i = 0; i < 10; ++i) {
    constants[static_cast<std::size_t>(i)].assign(kRows, constantValue(i + 1));
    parser.DefineVar(std::string(1, static_cast<char>('a' + i)),
                     constants[static_cast<std::size_t>(i)].data());
  }
  parser.DefineVar("x", x.data());
  parser.SetExpr(f.muparserText);
  for (auto _ : state) {
    parser.Eval(y.data(), kRows);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  perRow(state);
}
#endif

// ---- Objective ----

std::vector<DataPair> dataNear(const Function& f, const Compiled& c) {
  std::vector<DataPair> rows;
  for (Real x : sweep()) rows.push_back({x, f.native(c.k, x) * 1.01 + 1e-3});
  return rows;
}

void objectiveBlock(benchmark::State& state, const Function& f) {
  Compiled c(f);
  const std::vector<DataPair> rows = dataNear(f, c);
  EvalError err;
  for (auto _ : state) {
    Real s = sumOfSquares(c.prepared, c.problem, rows.data(), kRows, Residuals::Relative, err);
    benchmark::DoNotOptimize(s);
  }
  perRow(state);
}

void objectiveNative(benchmark::State& state, const Function& f) {
  Compiled c(f);
  if (!nativeAgrees(state, f, c)) return;
  const std::vector<DataPair> rows = dataNear(f, c);
  Real k[10];
  for (int i = 0; i < 10; ++i) k[i] = c.k[i];
  benchmark::DoNotOptimize(k);
  for (auto _ : state) {
    Real s = 0;
    for (const DataPair& row : rows) {
      Real r = f.native(k, row.x) - row.y;
      if (row.y != 0) r = r / row.y;
      s = s + r * r;
    }
    benchmark::DoNotOptimize(s);
  }
  perRow(state);
}

// ---- Chained ----

void chainedFunction(benchmark::State& state, const Function& f) {
  Compiled c(f);
  EvalError err;
  Real r = 0;
  for (auto _ : state) {
    r = evaluateFunction(c.problem, c.code, chainX(r), err);
    benchmark::DoNotOptimize(r);
  }
}

void chainedNative(benchmark::State& state, const Function& f) {
  Compiled c(f);
  if (!nativeAgrees(state, f, c)) return;
  Real k[10];
  for (int i = 0; i < 10; ++i) k[i] = c.k[i];
  benchmark::DoNotOptimize(k);
  Real r = 0;
  for (auto _ : state) {
    r = f.native(k, chainX(r));
    benchmark::DoNotOptimize(r);
  }
}

// With --benchmark_repetitions, the fastest repetition beside the median: on a busy machine it
// is the one least disturbed.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define VEXA_BENCH_FUNCTION(F)                \
  BENCHMARK_CAPTURE(rowsBlock, F, k##F)       \
      ->Name("Rows/" #F "/block")             \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(rowsPrepared, F, k##F)    \
      ->Name("Rows/" #F "/prepared")          \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(rowsFunction, F, k##F)    \
      ->Name("Rows/" #F "/function")          \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(rowsNative, F, k##F)      \
      ->Name("Rows/" #F "/native")            \
      ->ComputeStatistics("min", fastest);    \
  VEXA_BENCH_MUPARSER_ROWS(F)                 \
  BENCHMARK_CAPTURE(objectiveBlock, F, k##F)  \
      ->Name("Objective/" #F "/block")        \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(objectiveNative, F, k##F) \
      ->Name("Objective/" #F "/native")       \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(chainedFunction, F, k##F) \
      ->Name("Chained/" #F "/function")       \
      ->ComputeStatistics("min", fastest);    \
  BENCHMARK_CAPTURE(chainedNative, F, k##F)   \
      ->Name("Chained/" #F "/native")         \
      ->ComputeStatistics("min", fastest)

#ifdef VEXA_BENCH_MUPARSER
#define VEXA_BENCH_MUPARSER_ROWS(F)        \
  BENCHMARK_CAPTURE(rowsMuparser, F, k##F) \
      ->Name("Rows/" #F "/muparser")       \
      ->ComputeStatistics("min", fastest);
#else
#define VEXA_BENCH_MUPARSER_ROWS(F)
#endif

VEXA_BENCH_FUNCTION(Decay);
VEXA_BENCH_FUNCTION(Root);
VEXA_BENCH_FUNCTION(Polynomial);
BENCHMARK(rowsByProducts)
    ->Name("Rows/Polynomial/native-products")
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
