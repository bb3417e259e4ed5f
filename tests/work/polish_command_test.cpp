// The polish command (F2) on the headless device: the report of the polished fit, Esc during
// the polish, and the problems it does not take.
#include "work/polish_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fit/polish.h"
#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"
#include "tests/work/line_fit.h"

namespace vexa::testing {
namespace {

using fit::FitType;
using fit::problem;

// The screen as text, one row a line, for the failure messages.
std::string screenText(const VexaRun& run) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += rowTrimmed(run.screen, row) + "\n";
  return text;
}

class PolishCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  }
};

TEST_F(PolishCommand, ListsThePolishedFitWithTheConstantsStandardErrors) {
  const VexaRun run = runVexa("{F2}", lineFit(FitType::AbsoluteFit));
  EXPECT_NEAR(problem.constants[1].value, 2.01, 1e-14);
  EXPECT_NEAR(problem.constants[2].value, 0.99, 1e-14);
  // The end of the report stands on the screen, with the key to go back below it.
  const std::string screen = screenText(run);
  for (const char* text :
       {"\n  Levenberg-Marquardt (MINPACK's lmder) from the start values:\n  converged",
        "\n  constant                 value     standard error\n         a =                  2.01 "
        "  +- ",
        "\n         b =", "\n  correlation    a       b\n", "\n    Any key...\n"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
}

TEST_F(PolishCommand, AReportFileGivenUpStillLeavesTheReportOnTheScreen) {
  const TempTree tree;
  tree.file("fit.out", "last week's report");
  const VexaRun run = runVexa("{F2}{Wait}c", lineFit(FitType::AbsoluteFit, [&] {
                                problem.outputDestination = 3;
                                problem.outputFileName = tree.path() + "/fit.out";
                              }));
  EXPECT_NEAR(problem.constants[1].value, 2.01, 1e-14);
  EXPECT_EQ(tree.read("fit.out"), "last week's report");
  const std::string screen = screenText(run);
  EXPECT_NE(screen.find("\n  correlation    a       b\n"), std::string::npos) << screen;
}

TEST_F(PolishCommand, EscDuringThePolishPutsTheConstantsBack) {
  // Esc at the first evaluation, and at the third, when the polish has moved the constants
  // (the polls before it take the other keys, which it drops).
  for (const char* script : {"{F2}{Esc}", "{F2}{Space*2}{Esc}"}) {
    SCOPED_TRACE(script);
    const VexaRun run = runVexa(script, lineFit(FitType::AbsoluteFit));
    EXPECT_EQ(problem.constants[1].value, 1);
    EXPECT_EQ(problem.constants[2].value, 0);
    EXPECT_EQ(rowTrimmed(run.screen, 11),
              "Polish stopped: the constants are as they were before it.    Any key...");
    EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x+b");
  }
}

TEST_F(PolishCommand, EscInTheSearchsDialogPutsTheConstantsBack) {
  // a*b*x determines only the product: the polish ends short of a verified minimum and the
  // search runs; a key there opens its dialog (the polish drops the keys before it, one a
  // poll), where the search has moved the constants, and Esc in the dialog ends the command.
  const RunOptions product = lineFit(FitType::AbsoluteFit, [] {
    problem.functionLines[0] = "a*b*x";
    problem.constants[1].value = 3;
    problem.constants[2].value = 0.5;
  });
  VexaRun run = runVexa("{F2}{Space*40}", product);
  EXPECT_EQ(rowTrimmed(run.screen, 23), "^N=Continue, Esc=Abort:") << screenText(run);
  EXPECT_NE(problem.constants[1].value, 3);

  run = runVexa("{F2}{Space*40}{Esc}", product);
  EXPECT_EQ(problem.constants[1].value, 3);
  EXPECT_EQ(problem.constants[2].value, 0.5);
  EXPECT_EQ(rowTrimmed(run.screen, 11),
            "Polish stopped: the constants are as they were before it.    Any key...");
}

TEST_F(PolishCommand, SaysWhatItDoesNotPolish) {
  // A function without marked constants.
  const RunOptions unmarked = lineFit(FitType::AbsoluteFit, [] {
    problem.constants[1].fitMark = ' ';
    problem.constants[2].fitMark = ' ';
  });
  VexaRun run = runVexa("{F2}", unmarked);
  EXPECT_EQ(rowTrimmed(run.screen, 11),
            "No constants marked for fitting. Use the '?' command.       Any key...");
  // The minimum, the maximum and the solve type.
  for (FitType type : {FitType::FindMinimum, FitType::FindMaximum, FitType::Solve}) {
    SCOPED_TRACE(static_cast<int>(type));
    run = runVexa("{F2}", lineFit(type));
    EXPECT_EQ(rowTrimmed(run.screen, 11),
              "F2 polishes the fits only: types 0 and 1 (see ^U).    Any key...");
    EXPECT_EQ(problem.constants[1].value, 1);
    EXPECT_EQ(rowTrimmed(run.screen, 18), "");  // no panel
  }
}

TEST(PolishCommandUnavailable, SaysSoInABuildWithoutThePolish) {
  if (fit::polishAvailable()) GTEST_SKIP() << "this build has the polish";
  const VexaRun run = runVexa("{F2}", lineFit(FitType::AbsoluteFit));
  EXPECT_EQ(rowTrimmed(run.screen, 11),
            "The polish is not in this build of Vexa (it needs MINPACK).    Any key...");
  EXPECT_EQ(problem.constants[1].value, 1);
}

}  // namespace
}  // namespace vexa::testing
