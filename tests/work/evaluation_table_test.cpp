// The evaluation table: its text for ranges, steps and errors (written into memory), and the
// command on the headless device with its three fields, its keys and its file copy.
#include "work/evaluation_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit/problem.h"
#include "fit/table_report.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"
#include "tests/work/screen_copy.h"

namespace vexa::testing {
namespace {

using fit::problem;

// A table row as the table writes it: x in 15 columns and f(x) in 17, each after a blank.
std::string row(const std::string& x, const std::string& y) {
  return " " + right(x, 15) + " " + right(y, 17);
}

// Records the table; stops when asked for the n-th time.
class Recorder : public fit::TextReport {
 public:
  // The count is compared for equality, so the answer is true at the stopAt-th question and false
  // at later ones. With stopAt = -1 it stays false, as the count starts at 1.
  bool stopRequested() override { return ++asked_ == stopAt; }
  int stopAt = -1;

 private:
  int asked_ = 0;
};

// Each test has its own p, reset by SetUp. Constants go into p before table() is called, which
// compiles the function against p and keeps their values.
class TableText : public ::testing::Test {
 protected:
  void SetUp() override { fit::resetProblem(p); }

  std::vector<std::string> table(const std::string& function, Real from, Real to, Real steps,
                                 int stopAt = -1) {
    p.functionLines[0] = function;
    fit::ErrorPosition where;
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and would not compile in
    // a function that returns a vector.
    EXPECT_EQ(fit::compileText(p, p.functionLines, code, where), 0);
    p.evalFrom = from;
    p.evalTo = to;
    // A new sink for each table, so that stopAt counts from this table's first question.
    Recorder sink;
    sink.stopAt = stopAt;
    fit::writeEvaluationTable(p, code, fit::tableSteps(steps), sink);
    return crlfLines(sink.out);
  }

  // The x column of the rows (from line 8 on, counted from 0, without constants), up to the
  // final empty line.
  std::vector<std::string> xColumn(const std::vector<std::string>& lines) {
    std::vector<std::string> xs;
    // The last two entries are the blank line after the rows and the empty text behind the final
    // line end. Adding 2 to i, not taking it from size(), keeps the unsigned arithmetic from
    // wrapping on a short list.
    for (std::size_t i = 8; i + 2 < lines.size(); ++i) {
      std::string x = lines[i].substr(1, 15);
      xs.push_back(x.erase(0, x.find_first_not_of(' ')));
    }
    return xs;
  }

  fit::Problem p;
  fit::Program code;
};

TEST_F(TableText, HeadingsFunctionConstantsAndRows) {
  p.constants[1] = {"a", 2, '*'};
  const std::vector<std::string> expected = {
      "    Function Evaluations",
      "   **********************",
      "",
      "  f(x) = a*x",
      "",
      "       a = 2.0000         ",
      "",
      right("x", 14) + right("f(x)", 19),
      "       ---------         ---------",
      row("0.0000", "0.0000"),
      row("0.5000", "1.0000"),
      row("1.0000", "2.0000"),
      "",
      "",
  };
  EXPECT_EQ(table("a*x", 0, 1, 2), expected);
}

TEST_F(TableText, RangesAndSteps) {
  EXPECT_EQ(xColumn(table("x", 0, 1, 10)),
            (std::vector<std::string>{"0.0000", "0.1000", "0.2000", "0.3000", "0.4000", "0.5000",
                                      "0.6000", "0.7000", "0.8000", "0.9000", "1.0000"}));
  // 20 steps of 0.1 make 21 rows, both ends included; row 10 is the middle and has to read 0.0000
  // without a minus sign.
  const std::vector<std::string> symmetric = xColumn(table("x", -1, 1, 20));
  ASSERT_EQ(symmetric.size(), 21u);
  EXPECT_EQ(symmetric[10], "0.0000");
  // Here the computed x is 5.55e-17: within 1e-8 of the range's width from zero.
  EXPECT_EQ(xColumn(table("x", -0.3, 0.7, 10))[3], "0.0000");
  // Zero steps still give the row at the start of the range.
  EXPECT_EQ(xColumn(table("x", 3, 7, 0)), (std::vector<std::string>{"3.0000"}));
  // 2.6 is rounded to 3 steps before the width is taken, so x moves by 1/3 and the last row meets
  // the end of the range.
  EXPECT_EQ(xColumn(table("x", 0, 1, 2.6)),
            (std::vector<std::string>{"0.0000", "0.3333", "0.6667", "1.0000"}));
  EXPECT_EQ(xColumn(table("x", 0, 1, -3)), (std::vector<std::string>{}));
  // The number of rows comes from the steps, not from x reaching the end: two steps of width 0
  // give three equal rows.
  EXPECT_EQ(xColumn(table("x", 2, 2, 2)), (std::vector<std::string>{"2.0000", "2.0000", "2.0000"}));
}

TEST_F(TableText, StepsAreRoundedIntoSixteenBits) {
  EXPECT_EQ(fit::tableSteps(2.6), 3);
  // A result of 3 rules out rounding halves to the even number, which would give 2.
  EXPECT_EQ(fit::tableSteps(2.5), 3);
  EXPECT_EQ(fit::tableSteps(-0.4), 0);
  EXPECT_EQ(fit::tableSteps(-0.6), -1);
  // Values beyond 16 bits are held at the nearer limit; keeping just the low 16 bits of 1e9 would
  // give -13824.
  EXPECT_EQ(fit::tableSteps(1e9), 32767);
  EXPECT_EQ(fit::tableSteps(-1e9), -32768);
}

TEST_F(TableText, AnEvaluationErrorTakesThePlaceOfTheValue) {
  const std::vector<std::string> lines = table("sqrt(x)", -1, 1, 2);
  // The error is set right in 18 columns, the blank and the 17 of a value, so it ends where the
  // numbers end.
  EXPECT_EQ(lines[8], " " + right("-1.0000", 15) + right("!sqrt(-1)", 18));
  EXPECT_EQ(lines[10], row("1.0000", "1.0000"));  // the table goes on
}

TEST_F(TableText, StopAfterAConstantWritesNoRowsStopAfterARowEndsTheRows) {
  p.constants[1] = {"a", 1, ' '};
  std::vector<std::string> lines = table("a*x", 0, 1, 10, 1);
  // Question 1 comes after the constant's line, number 5; entry 6 is the empty text behind it, so
  // not even the column headings are written.
  EXPECT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "       a = 1.0000         ");
  EXPECT_EQ(lines[6], "");
  lines = table("a*x", 0, 1, 10, 3);  // the constant, rows 0 and 0.1
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[10], row("0.1000", "0.1000"));
  EXPECT_EQ(lines[11], "");
}

// ---- The command ----

void placeDouble() { problem.functionLines[0] = "2*x"; }

TEST(EvaluationTable, AsksForTheRangeOnTheMessageRow) {
  VexaRun run = runVexa("{^Y}", withSetup(placeDouble));
  EXPECT_EQ(rowTrimmed(run.screen, 11), "Evaluate : from x =  0");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
  // Column 22 is the field's first character. It has 0x30 while the cursor is in the field and the
  // prompt's 14 once Enter has left it, as the second run shows.
  EXPECT_EQ(attrAt(run.screen, 22, 11), 0x30);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{22, 11}));

  run = runVexa("{^Y}-2{Enter}3.5{Enter}", withSetup(placeDouble));
  EXPECT_EQ(rowTrimmed(run.screen, 11), "Evaluate : from x =  -2  to x =  3.5  steps =  10");
  EXPECT_EQ(attrAt(run.screen, 22, 11), 14);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{48, 11}));
}

TEST(EvaluationTable, TabulatesAndKeepsTheValuesTyped) {
  VexaRun run = runVexa("{^Y}{Enter}1{Enter}2{Enter}", withSetup(placeDouble));
  EXPECT_EQ(rowTrimmed(run.screen, 1), "    Function Evaluations");
  EXPECT_EQ(rowTrimmed(run.screen, 7), right("x", 14) + right("f(x)", 19));
  EXPECT_EQ(rowText(run.screen, 9, 1, 34), row("0.0000", "0.0000"));
  EXPECT_EQ(rowText(run.screen, 11, 1, 34), row("1.0000", "2.0000"));
  EXPECT_EQ(rowTrimmed(run.screen, 12), "");
  EXPECT_EQ(rowTrimmed(run.screen, 13), "    Any key...");
  EXPECT_EQ(problem.evalSteps, 2);

  run = runVexa("{^Y}{Enter}1{Enter}2{Enter}{Wait}{Enter}", withSetup(placeDouble));
  EXPECT_EQ(rowText(run.screen, 1, 1, 36), " Vexa : Function Fitting and Solving");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "2*x");
}

TEST(EvaluationTable, CtrlYRepeatsTheLastTableFromANewStart) {
  // The second ^Y, typed in the first field, takes 0.5 as the start and tabulates at once with the
  // stored end and steps.
  const VexaRun run = runVexa("{^Y}0.5{^Y}", withSetup([] {
                                placeDouble();
                                problem.evalTo = 1;
                                problem.evalSteps = 1;
                              }));
  EXPECT_EQ(problem.evalFrom, 0.5);
  EXPECT_EQ(rowText(run.screen, 9, 1, 34), row("0.5000", "1.0000"));
  EXPECT_EQ(rowText(run.screen, 10, 1, 34), row("1.0000", "2.0000"));
}

TEST(EvaluationTable, EscAtAFieldEndsTheCommand) {
  const VexaRun run = runVexa("{^Y}{Enter}{Esc}", withSetup(placeDouble));
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  EXPECT_EQ(rowText(run.screen, 1, 1, 36), " Vexa : Function Fitting and Solving");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "2*x");
}

TEST(EvaluationTable, EscAtTheQuestionDuringTheConstantsWritesNoRows) {
  const VexaRun run = runVexa("{^Y}{Enter}{Enter}{Enter} {Esc}", withSetup([] {
                                problem.functionLines[0] = "a*x";
                                problem.constants[1] = {"a", 3, ' '};
                              }));
  EXPECT_EQ(rowTrimmed(run.screen, 6), "       a = 3.0000");
  // Row 7 would hold the blank line before the column headings; the question there shows that
  // nothing followed the constant.
  EXPECT_EQ(rowTrimmed(run.screen, 7), "    Any key...");
}

TEST(EvaluationTable, EscAtTheRangeAfterOverwriteLeavesTheReportFileAsItWas) {
  const TempTree tree;
  tree.file("table.out", "last week's table");
  // The o answers the question about the existing file before the range is asked for. Emptying the
  // file at that answer would lose the old text when Esc follows.
  runVexa("{^Y}o{Esc}", withSetup([&] {
            placeDouble();
            problem.outputDestination = 3;
            problem.outputFileName = tree.path() + "/table.out";
          }));
  EXPECT_EQ(tree.read("table.out"), "last week's table");
}

TEST(EvaluationTable, DiskCopyIsTheScreenCopyEndedByAFormFeed) {
  const TempTree tree;
  // No report file exists yet, so the keys hold no answer about overwriting.
  const VexaRun run = runVexa("{^Y}-1{Enter}1{Enter}4{Enter}", withSetup([&] {
                                problem.functionLines[0] = "sqrt(x)*a";
                                problem.constants[1] = {"a", 2, ' '};
                                problem.outputDestination = 3;
                                problem.outputFileName = tree.path() + "/table.out";
                              }));
  const std::string copy = tree.read("table.out");
  // With fewer than five bytes, size() - 5 would wrap round and substr would throw.
  ASSERT_GE(copy.size(), 5u);
  EXPECT_EQ(copy.substr(copy.size() - 5), "\r\n\r\n\f");
  expectScreenShows(run.screen, copy.substr(0, copy.size() - 1));
  EXPECT_NE(copy.find("!sqrt(-1)"), std::string::npos);
}

}  // namespace
}  // namespace vexa::testing
