// The search engine driven directly: the simplex and the solver against an independent model
// of their steps (search_model.py beside this file prints the pinned figures), the choice of
// variables, the restart, the stop rules, the range hits, the hooks and evaluation errors.
#include "fit/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/real_format.h"
#include "fit/compiler.h"
#include "fit/objective.h"
#include "fit/secant.h"

namespace vexa::fit {
namespace {

// Drives the search on small problems whose outcome is known, from pinned figures or from the
// shape of the function. A test compiles a function, sets constants and data or a search range,
// and lets run() collect the variables and start the engine; hooks then watch the run or step in.
// The order matters: compiling creates the slots that setConstant looks up, and collecting copies
// start values and steps, so values must be set before it. The tests share the Problem, code and
// FitRun members, so one that runs several cases resets the problem and the run for each.
class Search : public ::testing::Test {
 protected:
  void SetUp() override { resetProblem(p); }

  // Compiles text into postfix code; the constants it names get slots with value 0.
  void setFunction(std::string_view text) {
    // A failed assertion here leaves just this helper; the test itself goes on with whatever code
    // holds.
    ErrorPosition where;
    ASSERT_EQ(compileText(p, FunctionText{std::string(text)}, code, where), 0) << text;
  }

  Constant& constant(std::string_view name) {
    // Constants are looked up by name over slots 1 to MAX_CONSTANTS, so tests need not know which
    // slot the compiler chose.
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      if (p.constants[static_cast<std::size_t>(k)].name == name)
        return p.constants[static_cast<std::size_t>(k)];
    ADD_FAILURE() << "no constant " << name;
    // A reference must be returned even after the failure is recorded; slot 0 lies outside the
    // slots searched above.
    return p.constants[0];
  }

  void setConstant(std::string_view name, Real value, bool marked = true) {
    constant(name).value = value;
    constant(name).fitMark = marked ? '*' : ' ';
  }

  void setData(const std::vector<DataPair>& rows) {
    // Rows are stored from index 1, so row i of the vector lands in p.data[i + 1].
    p.dataCount = static_cast<int>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) p.data[i + 1] = rows[i];
  }

  SearchEnd run(const SearchHooks& hooks = {}) {
    // Collecting again on each run takes up the values and marks set since the last one.
    collectFitVariables(p, fitRun);
    return runSearch(p, code, fitRun, hooks);
  }

  // The value as the panel shows it in the default format.
  std::string shown(Real value) { return core::formatReal(value, 0, p.realFormat, true); }

  Problem p;
  Program code;
  FitRun fitRun;
};

// The least-squares line through these points is 2.01 x + 0.99 with a sum of squares of 0.067. The
// pinned figures for a tolerance of 1e-9 come close to that, while those for 1e-4 stop a little
// earlier, at 0.06701.
const std::vector<DataPair> kLine = {{1, 2.9}, {2, 5.1}, {3, 7.0}, {4, 9.2}, {5, 10.9}};

TEST_F(Search, SimplexFollowsTheModelToTheLastBit) {
  // Figures printed by search_model.py.
  struct Case {
    const char* name;
    FitType type;
    const char* function;
    Real tol;
    Real start;  // a, or x for the minimum and the maximum (b starts at 0)
    int iterations;
    std::vector<Real> point;
    Real best;
    std::int64_t evaluations;
    std::vector<const char*> shownPoint;
  };
  // The best value of the maximum is negative because the engine minimises -f: f near x = 1.0139
  // is 3.9998, so -3.9998 is expected.
  const Case cases[] = {
      {"absolute",
       FitType::AbsoluteFit,
       "a*x+b",
       1e-4,
       1,
       43,
       {2.009996280291659, 0.98834623451367},
       0.0670138600081695,
       92,
       {"2.01", "0.9883"}},
      {"normalised",
       FitType::NormalisedFit,
       "a*x+b",
       1e-4,
       1,
       40,
       {2.048105817386954, 0.8865500112070427},
       0.001297766026596599,
       85,
       {"2.0481", "0.8866"}},
      {"absolute, tol 1e-9",
       FitType::AbsoluteFit,
       "a*x+b",
       1e-9,
       1,
       84,
       {2.009998467996036, 0.9900012508442757},
       0.06700000007942065,
       169,
       {"2.01", "0.99"}},
      {"minimum",
       FitType::FindMinimum,
       "(x-2)*(x-2)+1",
       1e-4,
       0,
       13,
       {2.0056033326404332},
       1.0000313973366795,
       29,
       {"2.0056"}},
      {"maximum",
       FitType::FindMaximum,
       "4-(x-1)*(x-1)",
       1e-4,
       0,
       10,
       {1.013907194118707},
       -3.9998065899517448,
       23,
       {"1.0139"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProblem(p);
    fitRun = FitRun{};
    setFunction(c.function);
    p.fitType = c.type;
    p.tol = c.tol;
    // Fits start from the constants, the minimum and maximum from the search slot, which is why
    // the start goes to different places.
    if (isFunctionFit(c.type)) {
      setData(kLine);
      setConstant("a", c.start);
      setConstant("b", 0);
    } else {
      p.constants[searchSlot].value = c.start;
    }
    ASSERT_EQ(run(), SearchEnd::Finished);
    EXPECT_EQ(fitRun.iteration, c.iterations);
    // The number of evaluations pins the path as well as its end: a changed step order could reach
    // a similar point with another count.
    EXPECT_EQ(fitRun.objectiveCount, c.evaluations);
    EXPECT_EQ(fitRun.result, c.best);
    for (std::size_t k = 0; k < c.point.size(); ++k) {
      EXPECT_EQ(fitRun.fitPoint[k], c.point[k]) << k;
      EXPECT_EQ(shown(fitRun.fitPoint[k]), c.shownPoint[k]) << k;
      // The end step writes the result into the variables' slots.
      EXPECT_EQ(p.constants[static_cast<std::size_t>(fitRun.fitVarSlot[k])].value, c.point[k]);
    }
  }
}

TEST_F(Search, StepIsOnePercentOfTheStartAtLeastOneHundredth) {
  EXPECT_EQ(initialStep(0), 0.01);
  // A hundredth of 250 is 2.5, and the sign of -3 is dropped. For 0 and 0.5 the hundredth would be
  // 0 and 0.005, so the floor of 0.01 applies.
  EXPECT_EQ(initialStep(250), 2.5);
  EXPECT_EQ(initialStep(-3), 0.03);
  EXPECT_EQ(initialStep(0.5), 0.01);
}

TEST_F(Search, OnlyTheFirstTenMarkedConstantsInNameOrderAreFitted) {
  // Eleven marked constants c01..c11 (written in reverse order, so slots and names differ in
  // order) and one unmarked u.
  std::string text = "u";
  // The leading zero makes the order of names the order of numbers; without it c10 and c11 would
  // sort before c2.
  for (int i = 11; i >= 1; --i) text += "+c" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  setFunction(text + "+0*x");
  for (int i = 1; i <= 11; ++i)
    setConstant("c" + std::string(i < 10 ? "0" : "") + std::to_string(i), i);
  setConstant("u", 7, false);
  // The function starts at 66 + 7 = 73 for every x, so data of 100 gives the search a reason to
  // move the constants.
  setData({{1, 100}, {2, 100}});
  p.fitType = FitType::AbsoluteFit;

  ASSERT_EQ(collectFitVariables(p, fitRun), 10);
  for (int k = 0; k < 10; ++k) {
    const Constant& c =
        p.constants[static_cast<std::size_t>(fitRun.fitVarSlot[static_cast<std::size_t>(k)])];
    // c01 must come first although it was named last in the text, and c11, the first of them
    // there, is the one left over.
    EXPECT_EQ(c.name, "c" + std::string(k + 1 < 10 ? "0" : "") + std::to_string(k + 1));
    EXPECT_EQ(fitRun.fitPoint[static_cast<std::size_t>(k)], k + 1);
    EXPECT_EQ(fitRun.fitStep[static_cast<std::size_t>(k)], initialStep(k + 1));
  }
  p.maxIter = 20;
  EXPECT_EQ(runSearch(p, code, fitRun, {}), SearchEnd::Finished);
  // Constants that are not variables keep their values to the bit: c11 although it is marked, u
  // because it is not.
  EXPECT_EQ(constant("c11").value, 11);
  EXPECT_EQ(constant("u").value, 7);
  EXPECT_NE(constant("c01").value, 1);
}

TEST_F(Search, NoMarkedConstantsNoVariables) {
  setFunction("a*x");
  setConstant("a", 1, false);
  EXPECT_EQ(collectFitVariables(p, fitRun), 0);
}

TEST_F(Search, SearchVariableTakesTheIndependentVariablesName) {
  p.constants[independentSlot].name = "time";
  setFunction("time*time");
  p.fitType = FitType::FindMinimum;
  p.constants[searchSlot].value = 250;
  ASSERT_EQ(collectFitVariables(p, fitRun), 1);
  // Collecting copies the name of the independent variable to the search slot, and takes the start
  // value of 250 and its step from there too.
  EXPECT_EQ(p.constants[searchSlot].name, "time");
  EXPECT_EQ(fitRun.fitVarSlot[0], searchSlot);
  EXPECT_EQ(fitRun.fitStep[0], 2.5);
}

TEST_F(Search, EmptyBlockRestartsOnceAndStopsAfterTheSecondIteration) {
  setFunction("a*x");
  setConstant("a", 3);
  setData({{1, 2}, {2, 4}});
  p.blockFirst = 5;  // beyond dataCount: no rows
  int starts = 0;
  SearchHooks hooks;
  hooks.progress = [&](const FitRun& r) {
    // The starts are told apart by the evaluation count: with one variable the second start begins
    // at the fourth evaluation. A change in how many evaluations an iteration takes would need
    // other numbers here.
    if (r.objectiveCount == 1 || r.objectiveCount == 4) ++starts;  // the two start evaluations
  };
  ASSERT_EQ(run(hooks), SearchEnd::Finished);
  EXPECT_FALSE(fitRun.restartAllowed);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(fitRun.iteration, 2);
  // Without rows every point has the sum 0, so the spread is 0 from the outset and the simplex has
  // nothing to follow.
  EXPECT_EQ(fitRun.spread, 0);
  EXPECT_EQ(fitRun.result, 0);
}

TEST_F(Search, MaxIterOneStillRunsTwoIterations) {
  setFunction("a*x+b");
  setConstant("a", 1);
  setConstant("b", 0);
  setData(kLine);
  p.fitType = FitType::AbsoluteFit;
  p.maxIter = 1;
  ASSERT_EQ(run(), SearchEnd::Finished);
  // A limit of 1 does not end the run before its second iteration, while larger limits are met
  // exactly, as the later tests with 5 and 40000 show.
  EXPECT_EQ(fitRun.iteration, 2);
}

TEST_F(Search, NormalisedFitOfZeroDataIsTheAbsoluteFit) {
  const std::vector<DataPair> zeros = {{1, 0}, {2, 0}, {3, 0}};
  FitPoint results[2];
  const FitType types[] = {FitType::NormalisedFit, FitType::AbsoluteFit};
  for (int t = 0; t < 2; ++t) {
    resetProblem(p);
    fitRun = FitRun{};
    setFunction("a*x+b");
    setConstant("a", 1);
    setConstant("b", 2);
    setData(zeros);
    p.fitType = types[t];
    ASSERT_EQ(run(), SearchEnd::Finished);
    results[t] = fitRun.fitPoint;
  }
  // Normalising divides a residual by y where y is not 0. With every y at 0 nothing is divided, so
  // both types see the same sums, take the same steps and must end on identical bits.
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(Search, MinimumWithoutAMinimumInsideTheRangeEndsOnItsLowerEnd) {
  setFunction("x");
  p.fitType = FitType::FindMinimum;
  p.searchMin = -1;
  p.searchMax = 1;
  ASSERT_EQ(run(), SearchEnd::Finished);
  // f(x) = x falls all the way down, so the search runs into the lower end; the point must be
  // exactly -1, not a value just inside or outside the range.
  EXPECT_EQ(fitRun.fitPoint[0], -1);
  EXPECT_EQ(p.constants[searchSlot].value, -1);
}

TEST_F(Search, MaximumShowsFNotMinusF) {
  setFunction("4-(x-1)*(x-1)");
  p.fitType = FitType::FindMaximum;
  std::vector<Real> shownValues;
  SearchHooks hooks;
  hooks.progress = [&](const FitRun& r) { shownValues.push_back(r.shownValue); };
  ASSERT_EQ(run(hooks), SearchEnd::Finished);
  EXPECT_EQ(shownValues.front(), 3);  // f(0)
  // result keeps the minimised -f and shownValue turns the sign back, so whoever displays the run
  // needs no case for the maximum.
  EXPECT_EQ(fitRun.shownValue, -fitRun.result);
  EXPECT_EQ(shown(fitRun.shownValue), "3.9998");
}

TEST_F(Search, StartOfTheMinimumStaysAStepBelowTheUpperEnd) {
  setFunction("x*x");
  p.fitType = FitType::FindMinimum;
  p.searchMin = -10;
  p.searchMax = 2;
  // The 0.05 is a hundredth of the 5 set here; a step taken from the clamped 2 would be 0.02.
  p.constants[searchSlot].value = 5;  // clamped to 2 for the start, then moved to 2 - 0.05
  std::vector<Real> firstPoints;
  SearchHooks hooks;
  hooks.progress = [&](const FitRun& r) { firstPoints.push_back(r.fitPoint[0]); };
  hooks.poll = [&](FitRun& r) {
    // The first reflection mirrors vertex 2 (1.95 + 0.05 = 2, the worse) through 1.95.
    EXPECT_EQ(r.fitPoint[0], 2 * 1.95 - 2);
    return PollAnswer::Abort;
  };
  EXPECT_EQ(run(hooks), SearchEnd::Aborted);
  EXPECT_EQ(firstPoints.front(), 2);
}

TEST_F(Search, SolveConvergesInsideTheRangeWithoutRangeHits) {
  setFunction("x*x-2");
  p.fitType = FitType::Solve;
  p.constants[searchSlot].value = 1;
  ASSERT_EQ(run(), SearchEnd::Finished);
  // Figures from search_model.py.
  EXPECT_EQ(fitRun.iteration, 4);
  // The point lies 1.84e-6 above the root of 2, and with a slope of 2.83 there that gives the
  // value of 5.2e-6 on the next line.
  EXPECT_EQ(fitRun.fitPoint[0], 1.414215403531635);
  EXPECT_EQ(fitRun.shownValue, 5.2075861454170536e-06);
  EXPECT_EQ(p.constants[searchSlot].value, 1.414215403531635);
  EXPECT_EQ(fitRun.rangeHits, 0);
  EXPECT_EQ(shown(fitRun.fitPoint[0]), "1.4142");
}

TEST_F(Search, SolveStepsBackIntoTheRangeByTheOffsetsThenGivesUp) {
  // Roots at -1 (below the range [0, 10]) and 20 (above it): every secant step leaves it.
  struct Case {
    const char* function;
    SearchEnd end;
    std::vector<Real> steps;  // x after each step that reached the poll
    Real last;
  };
  // The range starts at 0, so the offsets are themselves the points expected when steps leave it
  // at the bottom.
  const std::vector<Real> below(RANGE_OFFSETS.begin(), RANGE_OFFSETS.end());
  std::vector<Real> above;
  // At the top the offset is taken off the upper end. The steps are compared exactly, so this must
  // round as the engine's own subtraction does.
  for (Real offset : RANGE_OFFSETS) above.push_back(10 - offset);
  // Both functions are straight lines, so a secant through any two points leads straight to the
  // root outside the range, and each step is a range hit.
  const Case cases[] = {{"x+1", SearchEnd::RangeGiveUp, below, 0},
                        {"x-20", SearchEnd::RangeGiveUp, above, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    resetProblem(p);
    fitRun = FitRun{};
    setFunction(c.function);
    p.fitType = FitType::Solve;
    p.searchMin = 0;
    p.searchMax = 10;
    p.constants[searchSlot].value = 1;
    std::vector<Real> steps;
    SearchHooks hooks;
    hooks.poll = [&](FitRun& r) {
      steps.push_back(r.fitPoint[0]);
      return PollAnswer::GoOn;
    };
    ASSERT_EQ(run(hooks), c.end);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(fitRun.rangeHits, 9);
    EXPECT_EQ(fitRun.iteration, 10);
    // When the solver gives up, x rests on the end of the range it kept crossing: 0 for x+1 and 10
    // for x-20.
    EXPECT_EQ(fitRun.fitPoint[0], c.last);
  }
}

TEST_F(Search, PollAbortsAtOnceAndTheConstantsHoldTheLastPoint) {
  setFunction("a*x+b");
  setConstant("a", 1);
  setConstant("b", 0);
  setData(kLine);
  p.fitType = FitType::AbsoluteFit;
  int polls = 0;
  SearchHooks hooks;
  // The hook is asked once per iteration, so an abort at the third call leaves the iteration count
  // at 3.
  hooks.poll = [&](FitRun&) { return ++polls == 3 ? PollAnswer::Abort : PollAnswer::GoOn; };
  ASSERT_EQ(run(hooks), SearchEnd::Aborted);
  EXPECT_EQ(fitRun.iteration, 3);
  EXPECT_EQ(constant("a").value, fitRun.fitPoint[0]);
  EXPECT_EQ(constant("b").value, fitRun.fitPoint[1]);
}

TEST_F(Search, LimitsChangedDuringTheRunApplyFromTheNextTest) {
  setFunction("a*x+b");
  setConstant("a", 1);
  setConstant("b", 0);
  setData(kLine);
  p.fitType = FitType::AbsoluteFit;
  SearchHooks hooks;
  hooks.poll = [&](FitRun& r) {
    // The hook changes the Problem the search is working on. Ending at exactly 5 shows that the
    // limit is read during the run and not copied at its start.
    if (r.iteration == 3) p.maxIter = 5;
    return PollAnswer::GoOn;
  };
  ASSERT_EQ(run(hooks), SearchEnd::Finished);
  EXPECT_EQ(fitRun.iteration, 5);
}

TEST_F(Search, AWideCounterReachesLimitsBeyondSixteenBits) {
  setFunction("(x-2)*(x-2)");
  p.fitType = FitType::FindMinimum;
  // A spread cannot fall below a negative tolerance, which leaves the iteration limit as the way
  // to finish.
  p.tol = -1;  // never reached: only the limit ends the run
  // 40000 lies beyond 32767, the largest value of a signed 16-bit counter.
  p.maxIter = 40000;
  ASSERT_EQ(run(), SearchEnd::Finished);
  EXPECT_EQ(fitRun.iteration, 40000);
}

TEST_F(Search, EvaluationErrorStopsAtOnceWithTheFailingPointInTheConstants) {
  setFunction("sqrt(a)*x");
  // The step is 0.01, larger than the start itself. Mirroring the worse vertex 0.014 through 0.004
  // gives -0.006, where the square root fails.
  setConstant("a", 0.004);
  setData({{1, 0}, {2, 0}});  // pulls a below 0, where sqrt fails
  p.fitType = FitType::AbsoluteFit;
  std::string reported;
  SearchHooks hooks;
  hooks.evaluationError = [&](const FitRun&, std::string_view text) { reported = text; };
  ASSERT_EQ(run(hooks), SearchEnd::EvaluationError);
  // Just the beginning is compared, as the argument shown after it depends on the steps of the
  // search.
  EXPECT_EQ(reported.substr(0, 6), "!sqrt(");
  EXPECT_EQ(std::string(fitRun.evalError.view()), reported);
  EXPECT_LT(constant("a").value, 0);
  EXPECT_EQ(constant("a").value, fitRun.fitPoint[0]);
}

TEST_F(Search, SolveStopsOnAnEvaluationErrorOfItsStart) {
  setFunction("ln(x)");
  p.fitType = FitType::Solve;
  // The lower end must lie below -1, so that the start is inside the range and the logarithm is
  // really taken of a negative number.
  p.searchMin = -5;
  p.constants[searchSlot].value = -1;
  int errors = 0;
  SearchHooks hooks;
  hooks.evaluationError = [&](const FitRun&, std::string_view) { ++errors; };
  EXPECT_EQ(run(hooks), SearchEnd::EvaluationError);
  EXPECT_EQ(errors, 1);
  // The error comes before any iteration, and the hook hears of it just once.
  EXPECT_EQ(fitRun.iteration, 0);
}

TEST_F(Search, ObjectiveOfTheFitsOverTheBlock) {
  setFunction("2*x");
  setData({{1, 1}, {2, 0}, {3, 3}, {4, 4}});
  // Residuals 1, 4, 3, 4; divided by y where y is not 0: 1, 4, 1, 1.
  EXPECT_EQ(blockSumOfSquares(p, code, false, fitRun.evalError), 1 + 16 + 9 + 16);
  EXPECT_EQ(blockSumOfSquares(p, code, true, fitRun.evalError), 1 + 16 + 1 + 1);
  p.blockFirst = 2;
  // Both ends of the block belong to it: rows 2 and 3 give 16 + 9.
  p.blockLast = 3;
  EXPECT_EQ(blockSumOfSquares(p, code, false, fitRun.evalError), 16 + 9);
  p.blockFirst = 4;
  p.blockLast = 9;  // cut at dataCount
  EXPECT_EQ(blockSumOfSquares(p, code, false, fitRun.evalError), 16);
}

TEST_F(Search, TheFitsObjectiveFollowsTheConstantsItDoesNotMove) {
  // sqrt(c) depends on no variable of the search: it is worked out once, and again when c
  // changes (the constants screen may change it during a search) or the program does.
  setFunction("a*x+sqrt(c)*x^2");
  setConstant("a", 2);
  // c is left unmarked, so the search does not move it and sqrt(c) is the same for every row and
  // every point.
  setConstant("c", 4, false);
  setData(kLine);
  p.fitType = FitType::AbsoluteFit;
  collectFitVariables(p, fitRun);
  FitPoint point = fitRun.fitPoint;
  auto plain = [&] {
    EvalError err;
    return blockSumOfSquares(p, code, false, err);
  };
  // The values make sqrt(c) 2, 3 and 0.5; a kept result that was not renewed would give another
  // sum than the plain evaluation.
  for (Real c : {4.0, 9.0, 0.25}) {
    constant("c").value = c;
    EXPECT_EQ(objective(p, code, fitRun, point), plain()) << c;
  }
  // Where it fails, every row fails, with the text of the plain evaluation's first failure.
  constant("c").value = -1;
  objective(p, code, fitRun, point);
  EXPECT_EQ(fitRun.evalError.view(), "!sqrt(-1)");
  // This copy is needed at the end, to go back to the first program after another one has run on
  // the same Problem.
  const Program first = code;
  setFunction("ln(x-1)+a*sqrt(c)");  // ln(0) at the first row, before sqrt(-1)
  // Compiling sets up the constants anew, so c has to be made negative again before the failing
  // case.
  constant("c").value = -1;
  // The variables are collected again because the new program may have changed the slots and their
  // values.
  collectFitVariables(p, fitRun);
  objective(p, code, fitRun, point);
  EXPECT_EQ(fitRun.evalError.view(), "!ln(0)");
  constant("c").value = 4;
  // The rows now start at x = 2, so ln(x-1) is defined in each, and with c at 4 nothing fails any
  // more.
  setData({{2, 1}, {3, 2}});
  EXPECT_EQ(objective(p, code, fitRun, point), plain());
  // Going back to the earlier code must not reuse what was worked out for the one that ran in
  // between, though the constants are unchanged.
  EXPECT_EQ(objective(p, first, fitRun, point),
            blockSumOfSquares(p, first, false, fitRun.evalError));
}

}  // namespace
}  // namespace vexa::fit
