// The settings commands of the main screen and the ^P panel.
#include <gtest/gtest.h>

#include <cmath>

#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"
#include "work/settings_commands.h"

namespace vexa::testing {
namespace {

using fit::problem;

// Plays key scripts into the whole program and checks each setting twice: in the global
// fit::problem that the run leaves behind, and in the text on the returned screen. Each run starts
// from the defaults, not from the run before: one ^U gives type 1, and four in a new run give type
// 4, not 0. Row checks include the trailing blanks, so a short name must also wipe out a longer
// one.
TEST(Settings, FitTypeCyclesThroughAllFive) {
  VexaRun run = runVexa("{^U}");
  EXPECT_EQ(rowText(run.screen, 3, 20, 47), "1. Function fit (absolute)  ");
  EXPECT_EQ(attrAt(run.screen, 20, 3), 12);
  run = runVexa("{^U*4}");
  EXPECT_EQ(problem.fitType, fit::FitType::Solve);
  EXPECT_EQ(rowText(run.screen, 3, 20, 47), "4. Solve function           ");
  run = runVexa("{^U*5}");
  EXPECT_EQ(problem.fitType, fit::FitType::NormalisedFit);
  EXPECT_EQ(rowText(run.screen, 3, 20, 47), "0. Function fit (normalised)");
}

TEST(Settings, OutputDestinationCycles) {
  const char* names[] = {"screen ", "printer", "disk   ", "screen "};
  for (int presses = 0; presses <= 3; ++presses) {
    // The script is zero to three ^O characters. Destinations run 1, 2, 3 and back to 1: three
    // presses give 3 % 3 + 1 = 1.
    const VexaRun run = runVexa(std::string(static_cast<std::size_t>(presses), '\x0f'));
    EXPECT_EQ(rowText(run.screen, 4, 20, 26), names[presses]);
    EXPECT_EQ(problem.outputDestination, presses % 3 + 1);
  }
}

// ^T reads the limit and then one tolerance digit. The limit ends at a key that is not a digit, or
// after seven digits: of nine 9s, seven make 9999999, the eighth is the tolerance and the ninth is
// ordinary typing. Enter or F1 in place of a value keeps the old one.
TEST(Settings, IterationLimitAndTolerance) {
  struct Case {
    const char* script;
    int maxIter;
    char tolDigit;
    const char* row5;  // columns 20..31
  };
  const Case cases[] = {
      {"{^T}0", 500, '4', "500,    1e-4"},  // '0' first keeps the limit, reads tol next
      {"{^T}05", 500, '5', "500,    1e-5"},
      {"{^T}123x6", 123, '6', "123,    1e-6"},
      {"{^T}999999999", 9999999, '9', "9999999,1e-9"},  // the ninth 9 is typed into f(x)
      {"{^T}7{Enter}{Enter}", 7, '4', "7,      1e-4"},
      {"{^T}{F1}{F1}", 500, '4', "500,    1e-4"},
      {"{^T}1000{Enter}{Enter}", 1000, '4', "1000,   1e-4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const VexaRun run = runVexa(c.script);
    EXPECT_EQ(problem.maxIter, c.maxIter);
    EXPECT_EQ(problem.tolDigit, c.tolDigit);
    // The digit is a negative power of ten, so '6' must give 1e-6.
    EXPECT_DOUBLE_EQ(problem.tol, std::pow(10.0, -(c.tolDigit - '0')));
    EXPECT_EQ(rowText(run.screen, 5, 20, 31), c.row5);
  }
  // Run again because the loop's last case has replaced the problem. The cell indices count from
  // 0, so [13][0] is column 1 of row 14, the first function line.
  EXPECT_EQ(runVexa("{^T}999999999").screen.cells[13][0].ch, '9');
  EXPECT_EQ(problem.functionLines[0], "9");
}

TEST(Settings, IterationLimitEchoesDigitsOverBlanks) {
  const VexaRun run = runVexa("{^T}12");
  EXPECT_EQ(rowText(run.screen, 5, 20, 28), "12      1");  // the old "500," is blanked
  // Column first, then row: the two digits fill columns 20 and 21, and the cursor waits at 22.
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{22, 5}));
}

// After ^A a digit sets the decimals, and a further ^A steps the kind. Two presses lead from Auto
// to Natural and four to Scientific, one step for each pair. Other keys are swallowed and change
// nothing.
TEST(Settings, NumberFormat) {
  struct Case {
    const char* script;
    int decimals;
    core::RealKind kind;
    const char* row6;
  };
  const Case cases[] = {
      {"{^A}7{Enter}", 7, core::RealKind::Auto, "7 dec places, Auto Sc.  "},
      {"{^A}{^A}", 4, core::RealKind::Natural, "4 dec places, Natural  "},
      {"{^A}{^A}{^A}{^A}", 4, core::RealKind::Scientific, "4 dec places, Scientific"},
      {"{^A}2{^A}", 2, core::RealKind::Natural, "2 dec places, Natural  "},
      {"{^A}x{^A}", 4, core::RealKind::Natural, "4 dec places, Natural  "},
      {"{^A}xy", 4, core::RealKind::Auto, "4 dec places, Auto Sc.  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const VexaRun run = runVexa(c.script);
    EXPECT_EQ(problem.realFormat.decimals, c.decimals);
    EXPECT_EQ(problem.realFormat.kind, c.kind);
    EXPECT_EQ(rowText(run.screen, 6, 20, 19 + static_cast<int>(std::string(c.row6).size())),
              c.row6);
    EXPECT_EQ(problem.functionLines[0], "");  // the keys went to ^A, not into f(x)
  }
}

// Letters become lower case, characters other than letters and digits are dropped, and the rest is
// cut to eight. A result that is empty or starts with a digit gives x: "_9z" becomes "9z" and so
// ends as x, not z.
TEST(Settings, IndependentVariableNameIsCleaned) {
  struct Case {
    const char* typed;
    const char* name;
  };
  const Case cases[] = {
      {"  My Var2 ", "myvar2"},   {"2x", "x"},  {"", "x"},    {"t", "t"}, {"a_b-c", "abc"},
      {"abcdefghij", "abcdefgh"}, {"*?!", "x"}, {"_9z", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const VexaRun run = runVexa(std::string("{^V}") + c.typed + "{Enter}");
    EXPECT_EQ(problem.constants[fit::independentSlot].name, c.name);
    EXPECT_EQ(rowTrimmed(run.screen, 11), "");
    // "f(" and ") =" take five columns around the name, so "myvar2" is compared over columns 1 to
    // 11.
    EXPECT_EQ(rowText(run.screen, 13, 1, 5 + static_cast<int>(std::string(c.name).size())),
              std::string("f(") + c.name + ") =");
  }
}

// Without Enter the prompt still shows the text as typed, capital included; the cleaning comes
// afterwards.
TEST(Settings, IndependentVariablePrompt) {
  const VexaRun run = runVexa("{^V}Ab");
  EXPECT_EQ(rowTrimmed(run.screen, 11), " Change independent variable to : Ab");
}

// Six Enters put the f on the seventh function line, which is row 20 and lies under the panel. Its
// return after the key shows that the covered rows are redrawn.
TEST(Settings, CommandPanelCoversLinesSixToTenUntilAKey) {
  VexaRun run = runVexa("a{Enter*6}f{^P}");
  EXPECT_EQ(rowTrimmed(run.screen, 19), "        **** Some additional commands ****");
  EXPECT_EQ(rowTrimmed(run.screen, 23),
            "Del = Delete char.         ^X = Delete Line.           Any key..");
  run = runVexa("a{Enter*6}f{^P}{F1}");
  EXPECT_EQ(rowTrimmed(run.screen, 20), "f");
  EXPECT_EQ(rowTrimmed(run.screen, 23), "");
  EXPECT_EQ(problem.functionLines[6], "f");  // the F1 was the panel's key, not a command
}

}  // namespace
}  // namespace vexa::testing
