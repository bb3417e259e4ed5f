// A fit of a*exp(-b*x)+c (three marked constants) on 2000 data rows to convergence at tol 1e-9:
// the engine alone, beside the same objective in C++ at the points the engine evaluated it at
// (its yardstick: a fit whose only work is a native objective), the same through the solve
// command and its panel on the headless device, and the panel's search on the real terminal
// device writing to a pseudo-terminal.
//
// Counters: fit_iterations per run; s_per_fit_iteration; engine_share, the part of the engine
// run not spent in the function's evaluations (each run's objective evaluations are timed
// again on their own, with the same rows, after the run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/decay_problem.h"
#include "bench/native_decay.h"
#include "fit/compiler.h"
#include "fit/objective.h"
#include "fit/search.h"
#include "platform/headless_device.h"
#include "platform/terminal_device.h"
#include "screen/console.h"
#include "work/solve_command.h"

namespace {

using namespace vexa;
// The thread's CPU time in seconds: the engine's share compares two timings of a few
// milliseconds, which wall time on a busy machine blurs more.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using bench::placeDecayFit;
constexpr int kRows = bench::kDecayRows;

fit::Program postfixOf(fit::Problem& p) {
  fit::Program code;
  fit::ErrorPosition where;
  if (fit::compileText(p, p.functionLines, code, where) != 0) std::abort();
  return code;
}

void reportCounters(benchmark::State& state, std::int64_t fitIterations, std::int64_t runs) {
  state.counters["fit_iterations"] = static_cast<double>(fitIterations) / static_cast<double>(runs);
  state.counters["s_per_fit_iteration"] =
      benchmark::Counter(static_cast<double>(fitIterations),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- The engine alone ----

void BM_FitEngine(benchmark::State& state) {
  fit::Problem p;
  placeDecayFit(p);
  const fit::Program code = postfixOf(p);
  const fit::Problem start = p;
  std::int64_t fitIterations = 0, runs = 0;
  double runSeconds = 0, evaluationSeconds = 0;
  for (auto _ : state) {
    p = start;
    fit::FitRun run;
    fit::collectFitVariables(p, run);
    const double t0 = threadSeconds();
    if (fit::runSearch(p, code, run, {}) != fit::SearchEnd::Finished) state.SkipWithError("no fit");
    const double t1 = threadSeconds();
    fitIterations += run.iteration;
    ++runs;
    // The fit must reach the generating values, or the figures mean nothing.
    if (std::fabs(run.fitPoint[0] - 5) > 1e-3 || std::fabs(run.fitPoint[1] - 0.3) > 1e-3)
      state.SkipWithError("the fit did not converge to a = 5, b = 0.3");

    state.PauseTiming();
    fit::EvalError err;
    Real sink = 0;
    const double e0 = threadSeconds();
    for (std::int64_t k = 0; k < run.objectiveCount; ++k)
      sink += fit::blockSumOfSquares(p, code, false, err);
    const double e1 = threadSeconds();
    benchmark::DoNotOptimize(sink);
    runSeconds += t1 - t0;
    evaluationSeconds += e1 - e0;
    state.ResumeTiming();
  }
  reportCounters(state, fitIterations, runs);
  state.counters["engine_share"] = 1 - evaluationSeconds / runSeconds;
}
BENCHMARK(BM_FitEngine)->Unit(benchmark::kMillisecond);

// The yardstick of BM_FitEngine: the native objective at each point the engine's search
// evaluates, checked to give its sum there bit for bit.
void BM_FitNativeAtTheSearchPoints(benchmark::State& state) {
  fit::Problem p;
  placeDecayFit(p);
  const fit::Program code = postfixOf(p);
  fit::FitRun run;
  fit::collectFitVariables(p, run);
  struct Point {
    Real a, b, c, sum;
  };
  std::vector<Point> points;
  fit::SearchHooks hooks;
  hooks.evaluated = [&points](const fit::FitRun& r) {
    points.push_back({r.fitPoint[0], r.fitPoint[1], r.fitPoint[2], r.result});
  };
  fit::runSearch(p, code, run, hooks);
  const fit::DataPair* rows = p.data.data() + 1;
  for (const Point& point : points)
    if (bench::nativeDecayObjective(rows, kRows, point.a, point.b, point.c, false) != point.sum) {
      state.SkipWithError("the native objective does not give the engine's sums");
      return;
    }
  for (auto _ : state) {
    Real sum = 0;
    for (const Point& point : points)
      sum += bench::nativeDecayObjective(rows, kRows, point.a, point.b, point.c, false);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["evaluations"] = static_cast<double>(points.size());
}
BENCHMARK(BM_FitNativeAtTheSearchPoints)->Unit(benchmark::kMillisecond);

// ---- The solve command on the headless device ----

// The iteration count the panel shows on row 19.
std::int64_t shownIteration(const platform::ScreenBuffer& screen) {
  std::int64_t n = 0;
  for (int col = 10; col < 20 && screen.cells[18][col].ch >= '0' && screen.cells[18][col].ch <= '9';
       ++col)
    n = n * 10 + (screen.cells[18][col].ch - '0');
  return n;
}

void BM_SolveCommandHeadless(benchmark::State& state) {
  fit::Problem start;
  placeDecayFit(start);
  platform::HeadlessDevice device;
  screen::attachDevice(device);
  std::int64_t fitIterations = 0, runs = 0;
  for (auto _ : state) {
    fit::problem = start;
    try {
      work::solveCommand();  // the key script is empty: it ends at the "Any key" wait
    } catch (const platform::ScriptEnded&) {
    }
    fitIterations += shownIteration(device.shown());
    ++runs;
  }
  reportCounters(state, fitIterations, runs);
}
BENCHMARK(BM_SolveCommandHeadless)->Unit(benchmark::kMillisecond);

// ---- The panel's search on each device ----

// Runs the panel's search of the decay fit on the attached console device.
std::int64_t panelSearch(const fit::Problem& start) {
  fit::problem = start;
  const fit::Program code = postfixOf(fit::problem);
  fit::FitRun run;
  fit::collectFitVariables(fit::problem, run);
  if (work::runSearchWithPanel(code, run) != fit::SearchEnd::Finished) std::abort();
  screen::present();
  return run.iteration;
}

// The benchmark loop of the panel's search on the attached device; returns the fit iterations.
std::int64_t runPanelSearches(benchmark::State& state) {
  fit::Problem start;
  placeDecayFit(start);
  std::int64_t fitIterations = 0, runs = 0;
  for (auto _ : state) {
    fitIterations += panelSearch(start);
    ++runs;
  }
  reportCounters(state, fitIterations, runs);
  return fitIterations;
}

void BM_PanelSearchHeadless(benchmark::State& state) {
  platform::HeadlessDevice device;
  screen::attachDevice(device);
  const std::int64_t fitIterations = runPanelSearches(state);
  state.counters["presents_per_fit_iteration"] =
      static_cast<double>(device.presents()) / static_cast<double>(fitIterations);
}
BENCHMARK(BM_PanelSearchHeadless)->Unit(benchmark::kMillisecond);

// A pseudo-terminal of 80 x 25 whose output a thread reads away, as a terminal would.
class DrainedPty {
 public:
  DrainedPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &ws);
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) bytes_ += n;
      }
    });
  }
  ~DrainedPty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    ::close(slave_);
    ::close(master_);
  }
  DrainedPty(const DrainedPty&) = delete;
  DrainedPty& operator=(const DrainedPty&) = delete;

  int slave() const { return slave_; }
  std::int64_t bytes() const { return bytes_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> bytes_{0};
  std::thread reader_;
};

void BM_PanelSearchTerminal(benchmark::State& state) {
  DrainedPty pty;
  std::string error;
  auto device = platform::openTerminalOn(pty.slave(), pty.slave(), error);
  if (!device) {
    state.SkipWithError(error.c_str());
    return;
  }
  screen::attachDevice(*device);
  const std::int64_t fitIterations = runPanelSearches(state);
  state.counters["bytes_per_fit_iteration"] =
      static_cast<double>(pty.bytes()) / static_cast<double>(fitIterations);
  platform::HeadlessDevice detached;
  screen::attachDevice(detached);
}
BENCHMARK(BM_PanelSearchTerminal)->Unit(benchmark::kMillisecond);

}  // namespace
