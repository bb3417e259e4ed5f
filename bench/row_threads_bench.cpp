// One fit of a million rows on threads: the refined fit that `vexa --fit` runs (the polish from
// the start values, then the uncertainties where it ends, from the triangle it ends with) on the
// decay a*exp(-b*x)+c, its rows in memory, on
// 1, 2, 4 and 8 RowThreads (wall time; the rows are read and the problem made once, outside).
// The threads argument is the benchmark's; the result is the same bits on each (the counters
// give a constant and its standard error to show it).
//
//   build/bench/vexa_bench --benchmark_filter=MillionRows
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/refine.h"
#include "fit/row_threads.h"
#include "fit/search.h"
#include "fit/uncertainty.h"

namespace {

using vexa::Real;
using namespace vexa::fit;

constexpr int kMillion = 1'000'000;

// y = 80 exp(-0.3 x) + 5 with a deterministic ripple of 0.5 over x = 0 .. 20, from a = 50,
// b = 0.1, c = 1 (as --fit --set a=50,b=0.1 starts), every constant fitted.
const Problem& millionRows() {
  static const std::unique_ptr<Problem> p = [] {
    auto q = std::make_unique<Problem>();
    resetProblem(*q);
    q->functionLines[0] = "a*exp(-b*x)+c";
    q->data.resize(kMillion + 1);
    for (int i = 1; i <= kMillion; ++i) {
      const Real x = 20.0 * i / kMillion;
      q->data[static_cast<std::size_t>(i)] = {x, 80 * std::exp(-0.3 * x) + 5 + 0.5 * std::sin(i)};
    }
    q->dataCount = kMillion;
    q->blockLast = kMillion;
    q->fitType = FitType::AbsoluteFit;
    return q;
  }();
  return *p;
}

void MillionRows(benchmark::State& state) {
  if (!polishAvailable()) {
    state.SkipWithError("built without MINPACK");
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  auto p = std::make_unique<Problem>(millionRows());
  Program program;
  ErrorPosition where;
  compileText(*p, p->functionLines, program, where);
  for (int k = 1; k <= 3; ++k) p->constants[static_cast<std::size_t>(k)].fitMark = '*';
  RowThreads rowThreads(threads);
  Real a = 0, error = 0;
  for (auto _ : state) {
    p->constants[1].value = 50;  // a, b, c in name order: slots 1, 2, 3
    p->constants[2].value = 0.1;
    p->constants[3].value = 1;
    FitRun run;
    prepareSearch(*p, run);
    run.rowThreads = threads > 1 ? &rowThreads : nullptr;
    const RefineResult r = refineFit(*p, program, run);
    const Uncertainties u = polishedUncertainties(*p, program, run, r.polish);
    if (!polishConverged(r.polish.end)) state.SkipWithError("the polish did not converge");
    a = p->constants[1].value;
    error = u.standardError[0];
  }
  state.counters["a"] = a;
  state.counters["se_a"] = error;
}
BENCHMARK(MillionRows)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
