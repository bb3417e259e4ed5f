// The solve command on the headless device: the panel of each type of fit, the start-value
// form, the interruption dialog, the iteration limit and evaluation errors. Figures of the fits
// come from tests/fit/search_model.py.
#include "work/solve_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/real_format.h"
#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"
#include "tests/work/line_fit.h"
#include "tests/work/screen_copy.h"

namespace vexa::testing {
namespace {

using fit::FitType;
using fit::problem;

// Columns from..to of a row with trailing blanks removed.
std::string cols(const VexaRun& run, int row, int from, int to) {
  std::string text = rowText(run.screen, row, from, to);
  return text.erase(text.find_last_not_of(' ') + 1);
}

// A function of x alone for the minimum, maximum and solve types.
RunOptions searchOf(FitType type, const char* function) {
  RunOptions options;
  options.setup = [type, function] {
    problem.functionLines[0] = function;
    problem.fitType = type;
  };
  return options;
}

const fit::Constant& constant(const char* name) {
  for (const fit::Constant& c : problem.constants)
    if (c.name == name) return c;
  ADD_FAILURE() << name;
  return problem.constants[0];
}

TEST(SolveCommand, FitShowsItsPanelAndKeepsTheResult) {
  const VexaRun run = runVexa("{^N}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(rowText(run.screen, 18, 1, 79), std::string(78, '-') + " ");
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 43");
  EXPECT_EQ(cols(run, 19, 25, 80), "       a = 2.01");
  EXPECT_EQ(cols(run, 20, 1, 24), "SSQ err = 6.7014e-2");
  EXPECT_EQ(cols(run, 20, 25, 80), "       b = 0.9883");
  EXPECT_EQ(rowTrimmed(run.screen, 21), "    tol = 7.218e-5");
  EXPECT_EQ(rowTrimmed(run.screen, 22), "");
  EXPECT_EQ(rowTrimmed(run.screen, 23), "    Any key...");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{16, 23}));
  EXPECT_EQ(constant("a").value, 2.009996280291659);
  EXPECT_EQ(constant("b").value, 0.98834623451367);
}

TEST(SolveCommand, AfterTheKeyTheFunctionLinesAreBack) {
  VexaRun run = runVexa("{^N}", lineFit(FitType::NormalisedFit));
  EXPECT_EQ(cols(run, 19, 1, 80), "Iteration 40" + std::string(19, ' ') + "a = 2.0481");
  EXPECT_EQ(cols(run, 20, 1, 80), "SSQ err = 1.2978e-3" + std::string(12, ' ') + "b = 0.8866");
  run = runVexa("{^N}{Wait}{Enter}", lineFit(FitType::NormalisedFit));
  EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x+b");
  for (int row = 15; row <= 23; ++row) EXPECT_EQ(rowTrimmed(run.screen, row), "") << row;
  EXPECT_EQ(constant("a").value, 2.048105817386954);
}

TEST(SolveCommand, TenVariablesFillBothColumnsAndTheLimitIsShown) {
  RunOptions options;
  options.setup = [] {
    std::string text;
    for (int k = 1; k <= 11; ++k) {
      const std::string name = "c" + std::string(k < 10 ? "0" : "") + std::to_string(k);
      problem.constants[static_cast<std::size_t>(k)] = {name, static_cast<Real>(k), '*'};
      text += name + "+";
    }
    problem.functionLines[0] = text + "x";
    problem.data[1] = {1, 1};
    problem.dataCount = 1;
    problem.fitType = FitType::AbsoluteFit;
    problem.maxIter = 1;
  };
  const VexaRun run = runVexa("{^N}", options);
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 2");
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(rowText(run.screen, 18 + k, 25, 34), "     c0" + std::to_string(k) + " =");
    const int other = k + 5;
    const std::string name = "c" + std::string(other < 10 ? "0" : "") + std::to_string(other);
    EXPECT_EQ(rowText(run.screen, 13 + other, 51, 60), right(name, 8) + " =");
  }
  EXPECT_NE(cols(run, 19, 62, 80), "");  // c06's best value
  EXPECT_EQ(cols(run, 22, 1, 24), "** MAXIT EXCEEDED **");
  EXPECT_EQ(constant("c11").value, 11);  // the eleventh is left out
}

TEST(SolveCommand, NoMarkedConstantsSaySo) {
  const RunOptions options = lineFit(FitType::AbsoluteFit, [] {
    problem.constants[1].fitMark = ' ';
    problem.constants[2].fitMark = ' ';
  });
  const VexaRun run = runVexa("{^N}", options);
  EXPECT_EQ(rowTrimmed(run.screen, 11),
            "No constants marked for fitting. Use the '?' command.       Any key...");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
  EXPECT_EQ(rowTrimmed(run.screen, 18), "");  // no panel
}

TEST(SolveCommand, AFitWithoutDataSaysSoAndChangesNothing) {
  // No pairs at all, and pairs that all lie outside the fitting block.
  for (const int blockFirst : {1, 6}) {
    SCOPED_TRACE(blockFirst);
    const RunOptions options = lineFit(FitType::NormalisedFit, [blockFirst] {
      if (blockFirst == 1) problem.dataCount = 0;
      problem.blockFirst = blockFirst;
    });
    const VexaRun run = runVexa("{^N}", options);
    EXPECT_EQ(rowTrimmed(run.screen, 11), "No data to fit.    Any key...");
    EXPECT_EQ(rowTrimmed(run.screen, 18), "");  // no panel
    EXPECT_EQ(constant("a").value, 1);
    EXPECT_EQ(constant("b").value, 0);
  }
}

TEST(SolveCommand, MinimumAndMaximumEditStartAndRangeFirst) {
  // The form while it waits for the start value: the panel with its range labels.
  VexaRun run = runVexa("{^N}", searchOf(FitType::FindMinimum, "(x-2)*(x-2)+1"));
  EXPECT_EQ(cols(run, 19, 1, 34), "Iteration" + std::string(22, ' ') + "x =");
  EXPECT_EQ(cols(run, 20, 1, 80), "f value =");
  EXPECT_EQ(cols(run, 21, 1, 80), "    tol =" + std::string(20, ' ') + "min = -1e10");
  EXPECT_EQ(cols(run, 22, 1, 80), "                             max = 1e10");
  EXPECT_EQ(attrAt(run.screen, 36, 19), 0x30);  // the start value's field
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{36, 19}));

  run = runVexa("{^N}{Enter}{Enter}{Enter}", searchOf(FitType::FindMinimum, "(x-2)*(x-2)+1"));
  EXPECT_EQ(cols(run, 19, 1, 80), "Iteration 13" + std::string(19, ' ') + "x = 2.0056");
  EXPECT_EQ(cols(run, 20, 1, 24), "f value = 1");  // 1.0000314
  run = runVexa("{^N}{Enter}{Enter}{Enter}{Wait}{Enter}",
                searchOf(FitType::FindMinimum, "(x-2)*(x-2)+1"));
  EXPECT_EQ(problem.solutionX[0], 2.0056033326404332);
  EXPECT_EQ(problem.constants[fit::searchSlot].value, 2.0056033326404332);
  EXPECT_EQ(problem.constants[fit::searchSlot].name, "x");

  run = runVexa("{^N}{Enter}{Enter}{Enter}", searchOf(FitType::FindMaximum, "4-(x-1)*(x-1)"));
  EXPECT_EQ(cols(run, 19, 1, 80), "Iteration 10" + std::string(19, ' ') + "x = 1.0139");
  EXPECT_EQ(cols(run, 20, 1, 24), "f value = 3.9998");  // f, not -f
  run = runVexa("{^N}{Enter}{Enter}{Enter}{Wait}{Enter}",
                searchOf(FitType::FindMaximum, "4-(x-1)*(x-1)"));
  EXPECT_EQ(problem.solutionX[1], 1.013907194118707);
}

TEST(SolveCommand, FormKeysChooseTheFieldsAndTheRangeIsPutInOrder) {
  const RunOptions options = searchOf(FitType::FindMinimum, "x*x");
  // ^N after the start value skips the range.
  VexaRun run = runVexa("{^N}5{^N}{Wait}{Enter}", options);
  EXPECT_EQ(problem.searchMin, -1e10);
  EXPECT_NEAR(problem.solutionX[0], 0, 1e-2);
  // The range typed the wrong way round is swapped.
  run = runVexa("{^N}1{Down}3{Enter}-2{Enter}", options);
  EXPECT_EQ(problem.searchMin, -2);
  EXPECT_EQ(problem.searchMax, 3);
  EXPECT_EQ(cols(run, 21, 30, 80), "min = -2");
  // ^N at the lower end keeps an upper end that is already above it.
  run = runVexa("{^N}1{Enter}-4{^N}", options);
  EXPECT_EQ(problem.searchMin, -4);
  EXPECT_EQ(problem.searchMax, 1e10);
  // ... but asks for it when it is not.
  run = runVexa("{^N}1{Enter}2e10{^N}", options);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{36, 22}));
}

TEST(SolveCommand, EscInTheFormSkipsTheSearchButKeepsTheStartValue) {
  const VexaRun run = runVexa("{^N}7{Esc}", searchOf(FitType::FindMinimum, "x*x"));
  EXPECT_EQ(problem.solutionX[0], 7);
  EXPECT_EQ(problem.constants[fit::searchSlot].value, 7);
  EXPECT_EQ(rowTrimmed(run.screen, 14), "x*x");  // the function lines are back at once
  EXPECT_EQ(rowTrimmed(run.screen, 19), "");
}

TEST(SolveCommand, SolveShowsItsTargetAndFindsTheRoot) {
  VexaRun run = runVexa("{^N}", searchOf(FitType::Solve, "x*x-2"));
  EXPECT_EQ(rowText(run.screen, 20, 12, 35), right("f(x) = 0", 24));
  run = runVexa("{^N}1{Enter}{Enter}{Enter}{Enter}", searchOf(FitType::Solve, "x*x-2"));
  EXPECT_EQ(rowText(run.screen, 20, 1, 35), "f value = 5.2076e-6        f(x) = 0");
  EXPECT_EQ(cols(run, 19, 1, 80), "Iteration 4" + std::string(20, ' ') + "x = 1.4142");
  EXPECT_EQ(rowTrimmed(run.screen, 22), std::string(29, ' ') + "max = 1e10");
  EXPECT_EQ(problem.constants[fit::searchSlot].value, 1.414215403531635);

  // From the search variable's value 0, kept a step inside the range.
  run = runVexa("{^N}{Enter}{Enter}{Enter}{Enter}{Wait}{Enter}", searchOf(FitType::Solve, "x*x-2"));
  EXPECT_NEAR(std::fabs(problem.solutionX[2]), 1.41421, 1e-4);

  // A long variable name is cut in the target label.
  RunOptions options = searchOf(FitType::Solve, "voltage-3");
  const auto place = options.setup;
  options.setup = [place] {
    place();
    problem.constants[fit::independentSlot].name = "voltage";
    problem.solveTarget = 2;
  };
  run = runVexa("{^N}", options);
  EXPECT_EQ(rowText(run.screen, 20, 12, 35), right("f(vol..) = 2", 24));
  EXPECT_EQ(rowText(run.screen, 19, 25, 34), " voltage =");
}

TEST(SolveCommand, AKeyOpensTheInterruptionDialog) {
  VexaRun run = runVexa("{^N} ", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 1");
  EXPECT_EQ(rowTrimmed(run.screen, 22), "**INTERRUPT**");
  EXPECT_EQ(rowTrimmed(run.screen, 23), "^N=Continue, Esc=Abort:");
  EXPECT_EQ(attrAt(run.screen, 1, 22), 14);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{24, 23}));

  // ^N goes on to the same result as a run without interruption; the messages are cleared.
  run = runVexa("{^N} {^N}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 43");
  EXPECT_EQ(rowTrimmed(run.screen, 22), "");
  EXPECT_EQ(constant("a").value, 2.009996280291659);

  // F1 (its help left with Esc) and other keys keep the dialog open.
  run = runVexa("{^N} {F1}{Esc}x{^N}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 43");

  // Esc ends the run at once: the constants keep the point evaluated last.
  run = runVexa("{^N} {Esc}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 1");
  EXPECT_EQ(rowTrimmed(run.screen, 22), "");
  EXPECT_EQ(rowTrimmed(run.screen, 23), "    Any key...");
  EXPECT_NE(constant("a").value, 1);
}

TEST(SolveCommand, LimitsChangedInTheDialogApplyToTheRun) {
  VexaRun run = runVexa("{^N} {^T}5{Enter}{Enter}{^N}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(problem.maxIter, 5);
  EXPECT_EQ(cols(run, 19, 1, 24), "Iteration 5");
  EXPECT_EQ(cols(run, 22, 1, 24), "** MAXIT EXCEEDED **");
  EXPECT_EQ(rowText(run.screen, 5, 20, 31), "5,      1e-4");

  // ^A shows the panel again in the new format.
  run = runVexa("{^N} {^A}7{Enter}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(problem.realFormat.decimals, 7);
  EXPECT_EQ(attrAt(run.screen, 36, 19), 3);
  // Esc after lowering the limit below the count still tells that the limit is reached.
  run = runVexa("{^N}  {^N}  {^T}1{Enter}{Enter}{Esc}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(cols(run, 22, 1, 24), "** MAXIT EXCEEDED **");
}

TEST(SolveCommand, QuestionMarkThenEscKeepsTheBestValuesOrWhatWasTyped) {
  const RunOptions options = lineFit(FitType::AbsoluteFit);
  // The constants screen opens with the best values seen, without marking.
  VexaRun run = runVexa("{^N} ?", options);
  const std::string shownA = rowTrimmed(run.screen, 5), shownB = rowTrimmed(run.screen, 6);
  EXPECT_EQ(shownA.substr(0, 17), "    1.       a* =");
  run = runVexa("{^N} ?*{^Q}{Esc}", options);  // '*' only moves on: marks cannot change here
  EXPECT_EQ(constant("a").fitMark, '*');
  EXPECT_EQ(shownA, "    1.       a* = " +
                        core::formatReal(constant("a").value, 0, problem.realFormat, true));
  EXPECT_EQ(shownB, "    2.       b* = " +
                        core::formatReal(constant("b").value, 0, problem.realFormat, true));
  EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x+b");

  run = runVexa("{^N} ?7{Enter}{^Q}{Esc}", options);
  EXPECT_EQ(constant("a").value, 7);
  // Going on after '?' overwrites the typed value with the fit's own.
  run = runVexa("{^N} ?7{Enter}{^Q}{^N}", options);
  EXPECT_EQ(constant("a").value, 2.009996280291659);
}

TEST(SolveCommand, EvaluationErrorStopsTheRunWithItsText) {
  RunOptions options;
  options.setup = [] {
    problem.functionLines[0] = "sqrt(a)*x";
    problem.constants[1] = {"a", 0.004, '*'};
    problem.data[1] = {1, 0};
    problem.data[2] = {2, 0};
    problem.dataCount = 2;
  };
  const VexaRun run = runVexa("{^N}", options);
  const std::string row = rowTrimmed(run.screen, 22);
  EXPECT_EQ(row.substr(0, 13), "ERROR: !sqrt(") << screenDump(run.screen);
  EXPECT_EQ(attrAt(run.screen, 1, 22), 14);
  EXPECT_LT(constant("a").value, 0);
  EXPECT_EQ(rowTrimmed(run.screen, 23), "    Any key...");
}

TEST(SolveCommand, SyntaxErrorRunsNothing) {
  const RunOptions options =
      lineFit(FitType::AbsoluteFit, [] { problem.functionLines[0] = "a*x+(b"; });
  const VexaRun run = runVexa("{^N}", options);
  EXPECT_NE(rowText(run.screen, 11).find("SYNTAX ERROR"), std::string::npos);
  EXPECT_EQ(rowTrimmed(run.screen, 18), "");
}

}  // namespace
}  // namespace vexa::testing
