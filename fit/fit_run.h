// The working state of one search of the solve command, and the hooks through which a search
// reports its progress and asks whether to go on. The screen, tests and a batch run drive the
// same engine through these hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/real.h"
#include "fit/evaluator.h"
#include "fit/problem.h"

namespace vexa::fit {

class RowThreads;

using FitPoint = std::array<Real, MAX_FIT_VARIABLES>;

// The function as one search evaluates its sum of squares: decoded, with the parts that depend
// neither on x nor on a constant the search moves worked out once (specialiseForSearch). Made
// at the search's first evaluation, and again when the program, the search's variables or a
// constant those parts read is not what it was made with (the constants screen, reached from
// the interruption dialog, may change a constant).
struct SearchFunction {
  bool made = false;
  std::string code;                             // of the program it was made from
  std::array<int, MAX_FIT_VARIABLES> moving{};  // the search's variables then
  int movingCount = 0;
  FixedConstants fixed;
  // Engaged once made: a run that never searches (a polish that needs no search) does not pay
  // for the kilobytes of its start values.
  std::optional<PreparedFunction> f;
};

// Everything one run of the search keeps. Variables, vertices and points are indexed from 0
// here (variable k of the panel is index k - 1).
struct FitRun {
  int fitVarCount = 0;                              // variables the search moves (n)
  std::array<int, MAX_FIT_VARIABLES> fitVarSlot{};  // constant slot of each variable
  FitPoint fitPoint{};                              // the current trial point
  FitPoint fitStep{};                               // the initial step of each variable
  FitPoint fitBest{};                               // the best point the progress display has seen
  // 32 bits wide, so that every iteration limit up to 9999999 can be reached.
  std::int32_t iteration = 0;
  Real spread = 0;             // the convergence measure compared with tol
  Real bestObjective = 0;      // lowest result value the progress display has seen
  Real shownValue = 0;         // the sum of squares (fits) or f (the other types) on show
  bool searched = false;       // the search ran (however it ended)
  bool restartAllowed = true;  // a fit may restart once from where it converged
  bool interrupted = false;    // the interruption dialog is open
  int rangeHits = 0;           // times the solver's new point fell outside the range

  // The latest result value (objective, or f - target for the solver) and whether the
  // progress display just took the point as a new best.
  Real result = 0;
  bool newBest = false;

  // The simplex: n + 1 vertices with their objective values, and its ranking.
  std::array<FitPoint, MAX_FIT_VARIABLES + 1> vertex{};
  std::array<Real, MAX_FIT_VARIABLES + 1> vertexValue{};
  FitPoint centroid{};
  int highest = 0;  // h: the worst vertex
  int lowest = 0;   // l: the best vertex
  int second = 0;   // s: the worst vertex but h

  // The secant pair: the two last points of the solver and their residuals f - target.
  Real a = 0, fa = 0, b = 0, fb = 0;

  std::int64_t objectiveCount = 0;  // evaluations of the objective (or of f, for the solver)
  EvalError evalError;              // the text of the evaluation that failed
  // The threads that share the passes over the rows of a fit of more than kChunkedRows rows
  // (fit/row_threads.h), owned by whoever runs the fit; null: the calling thread alone. The
  // result is the same either way.
  RowThreads* rowThreads = nullptr;
  SearchFunction function;  // the function fits evaluate their objective with
};

// How a search ended.
enum class SearchEnd : std::uint8_t {
  Finished,         // converged or at the iteration limit: the result is in the constants
  Aborted,          // the poll hook asked to stop; the constants hold the point evaluated last
  EvaluationError,  // an evaluation failed; run.evalError holds its text
  RangeGiveUp,      // the solver left the range ten times; x stands on a range end
};

// What the poll hook decides after a step.
enum class PollAnswer : std::uint8_t { GoOn, Abort };

// How a search talks to whoever runs it. Every hook may be empty.
struct SearchHooks {
  // After the start evaluation, after every reflection or secant step, at a range hit and at
  // the end: the run's counters, spread and (when run.newBest) best point have changed.
  std::function<void(const FitRun&)> progress;
  // After the progress that follows each reflection and secant step.
  std::function<PollAnswer(FitRun&)> poll;
  // An evaluation failed with this text; the search ends right after.
  std::function<void(const FitRun&, std::string_view text)> evaluationError;
  // After each evaluation of the simplex's objective, before evaluationError: run.fitPoint is
  // the point, run.result its objective and run.evalError the text of a failure.
  std::function<void(const FitRun&)> evaluated;
};

// The initial step of a variable that starts at value: 1 % of it, at least 0.01.
Real initialStep(Real value);

// Fills run's variables from p: the marked constants in name order, at most ten, for the
// fits; the search variable (slot 128, named after the independent variable, which it takes
// from p) for the other types. Returns the number of variables.
int collectFitVariables(Problem& p, FitRun& run);

// Writes point's coordinates into the constant slots of run's variables, where the evaluator
// reads them.
void setFitConstants(Problem& p, const FitRun& run, const FitPoint& point);

// True for the two function fits, whose variables are constants and whose objective is a sum
// of squares over the data block.
bool isFunctionFit(FitType type);

// The progress display's bookkeeping (run.result must hold the latest result value): decides
// whether the point is a new best and if so takes it, then calls the progress hook. shown is
// the value the panel shows for that point (sum of squares or f). The start and the end of a
// search pass forced, so that their point is taken even where bestObjective = value + 1 does
// not exceed a huge value.
void reportProgress(const Problem& p, FitRun& run, Real shown, const SearchHooks& hooks,
                    bool forced = false);

// The iteration limit or the tolerance is reached; tested only from iteration 2 on.
bool searchShouldStop(const Problem& p, const FitRun& run);

}  // namespace vexa::fit
