// The cost of the derivatives and of the polish.
//
//   Jacobian/...  the values and the derivatives over 2000 rows three ways, beside the values
//                 alone (evaluateRows): .../Reverse the reverse pass the polish runs
//                 (residualJacobian), .../Forward forward mode row by row (evaluateGradient),
//                 .../Symbolic the derivatives written out as functions of their own (by hand,
//                 simplified as a differentiator could at best) and run by the block evaluator,
//                 one after the other. The ratio counter is the price of the values and the
//                 derivatives, in evaluations of the function.
//   Polish/...    the refined fit of 2000 rows (the polish first) from start values 10 % off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/gradient.h"
#include "fit/polish.h"
#include "fit/refine.h"
#include "fit/search.h"

namespace {

using vexa::Real;
using namespace vexa::fit;

constexpr int kRows = 2000;

struct Model {
  const char* text;
  std::vector<Real> values;              // the constants in name order, which also make the data
  std::vector<const char*> derivatives;  // d text / d constant, in name order
};

const Model kDecay = {"a*exp(-b*x)+c", {5, 0.3, 1}, {"exp(-b*x)", "-a*x*exp(-b*x)", "1"}};
#define VEXA_DENOMINATOR "(1+b5*x+b6*x^2+b7*x^3)"
#define VEXA_FRACTION "(b1+b2*x+b3*x^2+b4*x^3)/" VEXA_DENOMINATOR "^2"
const Model kRational = {
    "(b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3)",
    {1288, 1491, 583, 75.4, 0.966, 0.398, 0.0497},
    {"1/" VEXA_DENOMINATOR, "x/" VEXA_DENOMINATOR, "x^2/" VEXA_DENOMINATOR, "x^3/" VEXA_DENOMINATOR,
     "-x*" VEXA_FRACTION, "-x^2*" VEXA_FRACTION, "-x^3*" VEXA_FRACTION}};
#define VEXA_FIRST "exp(-(x-b4)^2/b5^2)"
#define VEXA_SECOND "exp(-(x-b7)^2/b8^2)"
const Model kGaussians = {
    "b1*exp(-b2*x)+b3*exp(-(x-b4)^2/b5^2)+b6*exp(-(x-b7)^2/b8^2)",
    {98.8, 0.0105, 100.5, 67.5, 23.1, 71.99, 178.99, 18.39},
    {"exp(-b2*x)", "-b1*x*exp(-b2*x)", VEXA_FIRST, "2*b3*(x-b4)/b5^2*" VEXA_FIRST,
     "2*b3*(x-b4)^2/b5^3*" VEXA_FIRST, VEXA_SECOND, "2*b6*(x-b7)/b8^2*" VEXA_SECOND,
     "2*b6*(x-b7)^2/b8^3*" VEXA_SECOND}};
#undef VEXA_DENOMINATOR
#undef VEXA_FRACTION
#undef VEXA_FIRST
#undef VEXA_SECOND

// A fit of the model to its own values at x = 0.1 .. 200 with a small deterministic ripple,
// all constants marked, type 1.
struct Setup {
  Problem p;
  Program code;
  FitRun run;
  std::vector<DataPair> rows;

  explicit Setup(const Model& m) {
    resetProblem(p);
    ErrorPosition where;
    if (compileText(p, FunctionText{m.text}, code, where) != 0) std::abort();
    for (int j = 0; j < p.constantCount; ++j) {
      auto& c = p.constants[static_cast<std::size_t>(p.constantOrder[static_cast<std::size_t>(j)])];
      c.fitMark = '*';
      c.value = m.values[static_cast<std::size_t>(j)];
    }
    EvalError err;
    for (int i = 1; i <= kRows; ++i) {
      const Real x = 0.1 * i;
      p.data[static_cast<std::size_t>(i)] = {
          x, evaluateFunction(p, code, x, err) * (1 + 0.01 * std::sin(7.3 * i))};
    }
    p.dataCount = kRows;
    p.fitType = FitType::AbsoluteFit;
    collectFitVariables(p, run);
    rows.assign(p.data.begin() + 1, p.data.begin() + 1 + kRows);
  }
};

enum class Way { Reverse, Forward, Symbolic };

void jacobian(benchmark::State& state, const Model* m, Way way) {
  Setup s(*m);
  const PreparedFunction& f = preparedFunction(s.code);
  const GradientVariables v = gradientVariables(s.run.fitVarSlot.data(), s.run.fitVarCount);
  std::vector<Real> x(kRows), values(kRows), residual(kRows),
      derivatives(static_cast<std::size_t>(kRows) * static_cast<std::size_t>(v.count));
  for (int i = 0; i < kRows; ++i)
    x[static_cast<std::size_t>(i)] = s.rows[static_cast<std::size_t>(i)].x;
  // The written-out derivatives, compiled in a copy of the problem: the constants keep their
  // slots, and the copy's table alone loses the names a derivative does not use.
  std::vector<PreparedFunction> written(m->derivatives.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    Problem copy = s.p;
    Program code;
    ErrorPosition where;
    if (compileText(copy, FunctionText{m->derivatives[k]}, code, where) != 0) std::abort();
    prepareFunction(code, written[k]);
  }
  EvalError err;
  // The values alone, timed first, for the ratio.
  const auto t0 = std::chrono::steady_clock::now();
  constexpr int kValueRuns = 200;
  for (int k = 0; k < kValueRuns; ++k) {
    evaluateRows(f, s.p, x.data(), values.data(), kRows, err);
    benchmark::DoNotOptimize(values.data());
  }
  const double valueSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kValueRuns;
  for (auto _ : state) {
    if (way == Way::Reverse) {
      residualJacobian(f, s.p, v, s.rows.data(), kRows, Residuals::Absolute, residual.data(),
                       derivatives.data(), kRows, err);
    } else if (way == Way::Forward) {
      Gradient g;
      for (int i = 0; i < kRows; ++i) {
        residual[static_cast<std::size_t>(i)] =
            evaluateGradient(f, s.p, v, x[static_cast<std::size_t>(i)], g, err);
        for (int k = 0; k < v.count; ++k)
          derivatives[static_cast<std::size_t>(k * kRows + i)] = g[static_cast<std::size_t>(k)];
      }
    } else {
      evaluateRows(f, s.p, x.data(), residual.data(), kRows, err);
      for (std::size_t k = 0; k < written.size(); ++k)
        evaluateRows(written[k], s.p, x.data(), derivatives.data() + k * kRows, kRows, err);
    }
    benchmark::DoNotOptimize(derivatives.data());
  }
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["value_ns_per_row"] = valueSeconds / kRows * 1e9;
  state.counters["constants"] = v.count;
}
// Jacobian/MODEL/WAY for every model and way.
const bool kJacobiansRegistered = [] {
  const std::pair<const char*, const Model*> models[] = {
      {"Decay", &kDecay}, {"Rational", &kRational}, {"Gaussians", &kGaussians}};
  const std::pair<const char*, Way> ways[] = {
      {"Reverse", Way::Reverse}, {"Forward", Way::Forward}, {"Symbolic", Way::Symbolic}};
  for (const auto& [model, m] : models)
    for (const auto& [name, way] : ways)
      benchmark::RegisterBenchmark((std::string("Jacobian/") + model + "/" + name).c_str(),
                                   jacobian, m, way);
  return true;
}();

void polish(benchmark::State& state, const Model* m) {
  Setup s(*m);
  // The refined fit from start values 10 % off.
  for (int k = 0; k < s.run.fitVarCount; ++k) {
    auto& value =
        s.p.constants[static_cast<std::size_t>(s.run.fitVarSlot[static_cast<std::size_t>(k)])]
            .value;
    value *= 1.1;
  }
  collectFitVariables(s.p, s.run);
  const Problem start = s.p;
  const FitRun run = s.run;
  RefineResult last;
  for (auto _ : state) {
    s.p = start;
    FitRun r = run;
    const RefineResult result = refineFit(s.p, s.code, r);
    if (!polishConverged(result.polish.end)) state.SkipWithError(polishEndText(result.polish.end));
    last = result;
  }
  state.counters["lmder_iterations"] = last.polish.jacobians;
  state.counters["newton_steps"] = last.polish.refinements;
  state.counters["searched"] = last.searched;
}
BENCHMARK_CAPTURE(polish, Decay, &kDecay)->Name("Polish/Decay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(polish, Rational, &kRational)
    ->Name("Polish/Rational")
    ->Unit(benchmark::kMillisecond);

}  // namespace
