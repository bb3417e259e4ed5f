// Evaluations per second of compiled functions, each beside the same function written in C++.
// The x values sweep a range so that no result can be computed once and reused; evaluations are
// independent, as in a fit over data rows, so the processor may overlap them. The ..._Chained
// runs feed each result into the next x instead, which measures the time of one evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "fit/compiler.h"
#include "fit/evaluator.h"

namespace {

using vexa::Real;
using namespace vexa::fit;

constexpr int SWEEP = 1024;

Real sweepX(int i) { return 0.01 + (i % SWEEP) * 0.002; }

// Each x from the previous result: the evaluation cannot start before the last one ended.
Real chainX(Real previous) { return 0.5 + previous * 1e-30; }

// The values of constants a..j, in the problem and in the native functions: 0.5, 0.25, ...
Real constantValue(int k) { return std::ldexp(1.0, -k); }

// A problem holding the compiled postfix code of a text.
struct Compiled {
  Problem problem;
  CompiledFunction code;
  explicit Compiled(const FunctionText& text) {
    resetProblem(problem);
    ErrorPosition where;
    if (compileText(problem, text, code, where) != 0) std::abort();
    toPostfix(code);
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      problem.constants[static_cast<std::size_t>(k)].value = constantValue(k);
  }
};

// Constants in the native versions come from memory, as the evaluator's do.
struct NativeConstants {
  Real k[10];
  NativeConstants() {
    for (int i = 0; i < 10; ++i) k[i] = constantValue(i + 1);
  }
};

// ---- The three functions written in C++ ----

const FunctionText kDecay = {"a*exp(-b*x)+c"};
Real decayNative(const NativeConstants& c, Real x) {
  return c.k[0] * std::exp(-c.k[1] * x) + c.k[2];
}

const FunctionText kRoot = {"-2.5e-3*x^2+sqrt(x^2+1)"};
Real rootNative(const NativeConstants&, Real x) { return -2.5e-3 * x * x + std::sqrt(x * x + 1); }

const FunctionText kPolynomial = {"a+",     "b*x+",   "c*x^2+", "d*x^3+", "e*x^4+",
                                  "f*x^5+", "g*x^6+", "h*x^7+", "i*x^8+", "j*x^9"};
Real polynomialNative(const NativeConstants& c, Real x) {
  const Real x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x3 * x3, x7 = x6 * x,
             x8 = x4 * x4, x9 = x8 * x;
  return c.k[0] + c.k[1] * x + c.k[2] * x2 + c.k[3] * x3 + c.k[4] * x4 + c.k[5] * x5 + c.k[6] * x6 +
         c.k[7] * x7 + c.k[8] * x8 + c.k[9] * x9;
}

// ---- Runners ----

void runEvaluator(benchmark::State& state, const FunctionText& text) {
  Compiled c(text);
  EvalError err;
  int i = 0;
  for (auto _ : state) {
    Real r = evaluateFunction(c.problem, c.code, sweepX(i++), err);
    benchmark::DoNotOptimize(r);
  }
  if (!err.empty()) state.SkipWithError("evaluation error");
}

void runPrepared(benchmark::State& state, const FunctionText& text) {
  Compiled c(text);
  PreparedFunction prepared;
  prepareFunction(c.code, prepared);
  EvalError err;
  int i = 0;
  for (auto _ : state) {
    Real r = evaluatePrepared(prepared, c.problem, sweepX(i++), err);
    benchmark::DoNotOptimize(r);
  }
}

void runEvaluatorChained(benchmark::State& state, const FunctionText& text) {
  Compiled c(text);
  EvalError err;
  Real r = 0;
  for (auto _ : state) {
    r = evaluateFunction(c.problem, c.code, chainX(r), err);
    benchmark::DoNotOptimize(r);
  }
}

template <Real (*F)(const NativeConstants&, Real)>
void runNative(benchmark::State& state) {
  NativeConstants c;
  benchmark::DoNotOptimize(c);
  int i = 0;
  for (auto _ : state) {
    Real r = F(c, sweepX(i++));
    benchmark::DoNotOptimize(r);
  }
}

template <Real (*F)(const NativeConstants&, Real)>
void runNativeChained(benchmark::State& state) {
  NativeConstants c;
  benchmark::DoNotOptimize(c);
  Real r = 0;
  for (auto _ : state) {
    r = F(c, chainX(r));
    benchmark::DoNotOptimize(r);
  }
}

BENCHMARK_CAPTURE(runEvaluator, Decay, kDecay);
BENCHMARK_CAPTURE(runPrepared, Decay, kDecay);
BENCHMARK(runNative<decayNative>)->Name("runNative/Decay");
BENCHMARK_CAPTURE(runEvaluatorChained, Decay, kDecay);
BENCHMARK(runNativeChained<decayNative>)->Name("runNativeChained/Decay");

BENCHMARK_CAPTURE(runEvaluator, Root, kRoot);
BENCHMARK_CAPTURE(runPrepared, Root, kRoot);
BENCHMARK(runNative<rootNative>)->Name("runNative/Root");
BENCHMARK_CAPTURE(runEvaluatorChained, Root, kRoot);
BENCHMARK(runNativeChained<rootNative>)->Name("runNativeChained/Root");

BENCHMARK_CAPTURE(runEvaluator, Polynomial, kPolynomial);
BENCHMARK_CAPTURE(runPrepared, Polynomial, kPolynomial);
BENCHMARK(runNative<polynomialNative>)->Name("runNative/Polynomial");
BENCHMARK_CAPTURE(runEvaluatorChained, Polynomial, kPolynomial);
BENCHMARK(runNativeChained<polynomialNative>)->Name("runNativeChained/Polynomial");

}  // namespace

BENCHMARK_MAIN();
