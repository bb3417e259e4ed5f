// The list command on the headless device: the report on the screen, its copy on disk and on
// the printer, and stopping the listing from the keyboard.
#include "work/solution_list.h"

#include <gtest/gtest.h>

#include <string>

#include "files/data_file.h"
#include "fit/problem.h"
#include "platform/printer.h"
#include "plot/graph_settings.h"
#include "screen/console.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"
#include "tests/work/screen_copy.h"
#include "work/report_output.h"

namespace vexa::testing {
namespace {

using fit::FitType;
using fit::problem;

// a*x+b with a = 2, b = 1 and two data pairs, listed as a fit.
void placeLineFit() {
  problem.functionLines[0] = "a*x+b";
  problem.constants[1] = {"a", 2, '*'};
  problem.constants[2] = {"b", 1, ' '};
  problem.data[1] = {1, 3};
  // Only this pair is off the line: f(2) = 5 against 5.5, a difference of -0.5, while f(1) = 3
  // matches exactly. The deviation the tests expect follows from that: sqrt((0 + 0.25) / 2) =
  // 0.3536.
  problem.data[2] = {2, 5.5};
  problem.dataCount = 2;
  problem.fitType = FitType::AbsoluteFit;
}

// The printer capture keeps the address of a string local to a test, so TearDown drops it even
// when an ASSERT ends the test early. The disk tests put their report files under tree_.
class SolutionList : public ::testing::Test {
 protected:
  void TearDown() override { platform::capturePrinterOutput(nullptr); }
  const TempTree tree_;
};

TEST_F(SolutionList, ReportFillsTheScreenAndWaitsForAKey) {
  // The script ends while the report still waits for its key, so the screen returned is the report
  // itself. The run below adds the key and gets the main screen back.
  VexaRun run = runVexa("{^L}", withSetup(placeLineFit));
  EXPECT_EQ(rowTrimmed(run.screen, 1), "    Function Values vs Supplied Data");
  EXPECT_EQ(rowTrimmed(run.screen, 4), "  f(x) = a*x+b");
  EXPECT_EQ(rowTrimmed(run.screen, 6), "       a = 2.0000");
  EXPECT_EQ(rowTrimmed(run.screen, 12),
            "    2         2.0000         5.5000         5.0000        -0.5000");
  // The prompt is 15 characters long and covers columns 1 to 15 of the last line. Cutting 15
  // blanks from the 50-column label leaves the label's end in column 50, and the cursor stands
  // right after the prompt, in column 16.
  EXPECT_EQ(rowTrimmed(run.screen, 14),
            "    Any key... " + right("Std Dev =", 50).substr(15) + " " + right("0.3536", 14));
  EXPECT_EQ(attrAt(run.screen, 5, 12), 3);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{16, 14}));

  run = runVexa("{^L}{Wait}{Enter}", withSetup(placeLineFit));
  EXPECT_EQ(rowText(run.screen, 1, 1, 36), " Vexa : Function Fitting and Solving");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x+b");
}

TEST_F(SolutionList, DiskCopyIsTheScreenCopyEndedByALineEndAndAFormFeed) {
  const std::string file = tree_.path() + "/report.out";
  const VexaRun run = runVexa("{^L}", withSetup([&] {
                                placeLineFit();
                                problem.outputDestination = 3;
                                problem.outputFileName = file;
                              }));
  const std::string copy = fileText(file);
  // Without this check a shorter copy would make size() - 3 wrap round and substr throw.
  ASSERT_GE(copy.size(), 3u);
  EXPECT_EQ(copy.substr(copy.size() - 3), "\r\n\f");
  // The three closing bytes are cut off first, because expectScreenShows takes whatever follows
  // the last CR LF as one more screen line and expects the prompt there.
  expectScreenShows(run.screen, copy.substr(0, copy.size() - 3));
}

TEST_F(SolutionList, PrinterCopyStartsWithAnEmptyLine) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  runVexa("{^L}", withSetup([] {
            placeLineFit();
            problem.fitType = FitType::FindMinimum;
            problem.outputDestination = 2;
          }));
  // Seven bytes are the four before the heading plus the three that close the report.
  ASSERT_GE(printed.size(), 7u);
  EXPECT_EQ(printed.substr(0, 4), " \b\r\n");
  // 33 is the heading's 31 characters and its CR LF.
  EXPECT_EQ(printed.substr(4, 33), "         Minimun Function Value\r\n");
  EXPECT_EQ(printed.substr(printed.size() - 3), "\r\n\f");
}

TEST_F(SolutionList, AChannelThatCannotBeOpenedListsNothing) {
  const VexaRun run = runVexa("{^L}{F1}", withSetup([&] {
                                placeLineFit();
                                problem.outputDestination = 3;
                                // Nothing creates the directory "missing", so the file cannot be
                                // opened. Row 1 must then show the main screen's heading and not
                                // the report's.
                                problem.outputFileName = tree_.path() + "/missing/r.out";
                              }));
  EXPECT_EQ(rowText(run.screen, 1, 1, 36), " Vexa : Function Fitting and Solving");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
}

TEST_F(SolutionList, WhereLineErrorIsShownInColour14) {
  const VexaRun run = runVexa("{^L}", withSetup([] {
                                problem.functionLines[0] = "ln(x)";
                                problem.fitType = FitType::Solve;
                                problem.solutionX[2] = -2;
                                problem.solutionSearched[2] = true;
                              }));
  EXPECT_EQ(rowTrimmed(run.screen, 8), right("where f(", 37) + "x) = !ln(-2)");
  EXPECT_EQ(attrAt(run.screen, 43, 8), 14);
  EXPECT_EQ(attrAt(run.screen, 42, 8), 3);
}

TEST_F(SolutionList, ATypeNotSearchedForSaysSoInsteadOfAResult) {
  // x*x-2*x with its minimum at 1, as if a search had found it there.
  const auto searched = [this] {
    problem.functionLines[0] = "x*x-2*x";
    problem.fitType = FitType::FindMinimum;
    problem.searchMin = -5;
    problem.searchMax = 5;
    tree_.file("min.fit", files::dataFileText(problem, plot::graphSettings));
    problem.solutionX[0] = 1;
    problem.solutionSearched[0] = true;
  };
  const std::string none = "No search for the minimum yet: press ^N to search.";
  VexaRun run = runVexa("{^L}", withSetup(searched));
  EXPECT_EQ(rowTrimmed(run.screen, 7), "Function minimum  occurs at :        x  = 1.0000");
  // Read from the disk, or after a form left with Esc (its start value kept), there is none.
  for (const char* keys : {"{^R}min.fit{Enter}{^L}", "{^N}4{Esc}{^L}"}) {
    SCOPED_TRACE(keys);
    run = runVexa(keys, withSetup(searched));
    EXPECT_EQ(rowTrimmed(run.screen, 4), "  f(x) = x*x-2*x");
    EXPECT_EQ(rowTrimmed(run.screen, 7), none);
    EXPECT_EQ(rowTrimmed(run.screen, 8), "    Any key...");
  }
  // Each type keeps its own: a search of the solve type, then ^U round to the maximum, and on
  // round to the solve type again.
  const std::string solved = "{^U}{^U}{^N}{^N}{Wait}{Enter}{^U}{^U}{^U}{^U}";
  run = runVexa(solved + "{^L}", withSetup(searched));
  EXPECT_EQ(problem.fitType, FitType::FindMaximum);
  EXPECT_EQ(rowTrimmed(run.screen, 7), "No search for the maximum yet: press ^N to search.");
  run = runVexa(solved + "{^U}{^L}", withSetup(searched));
  EXPECT_EQ(rowTrimmed(run.screen, 7).substr(0, 29), "Function solution occurs at :");
  // A search stopped with Esc counts.
  run = runVexa("{^N}{^N}{Esc}{Esc}{Wait}{Enter}{^L}", withSetup(searched));
  EXPECT_EQ(rowTrimmed(run.screen, 7).substr(0, 29), "Function minimum  occurs at :");
}

TEST_F(SolutionList, AKeyAsksAndEscStopsTheListing) {
  // Without constants the first question comes after data row 1.
  auto place = [] {
    problem.functionLines[0] = "2*x";
    // The table counts its rows from 1. Thirty rows are more than the 25 screen rows, so a listing
    // that runs to its end has scrolled and closes on row 25.
    for (int i = 1; i <= 30; ++i)
      problem.data[static_cast<std::size_t>(i)] = {static_cast<Real>(i), 1};
    problem.dataCount = 30;
    problem.fitType = FitType::AbsoluteFit;
  };
  // The blank after ^L is the key that interrupts. The script stops there, which leaves the
  // question on the screen.
  VexaRun run = runVexa("{^L} ", withSetup(place));
  EXPECT_EQ(rowTrimmed(run.screen, 10), "*** Interrupt.  Esc=Abort :");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{29, 10}));

  run = runVexa("{^L} {Esc}", withSetup(place));
  EXPECT_EQ(rowTrimmed(run.screen, 9).substr(0, 5), "    1");
  // The prompt takes the row where the question stood, so no trace of the question is left.
  EXPECT_EQ(rowTrimmed(run.screen, 10), "    Any key...");

  // Any other answer, F1 included (its help left with Esc), goes on to the end.
  for (const char* answer : {"x", "{F1}{Esc}"}) {
    run = runVexa(std::string("{^L} ") + answer, withSetup(place));
    EXPECT_NE(rowText(run.screen, 25).find("Std Dev ="), std::string::npos) << answer;
  }

  // With constants, Esc after the first one leaves out the whole data table.
  run = runVexa("{^L} {Esc}", withSetup(placeLineFit));
  EXPECT_EQ(rowTrimmed(run.screen, 6), "       a = 2.0000");
  EXPECT_EQ(rowTrimmed(run.screen, 7), "    Any key...");
}

// While the copy goes to the channel the screen already shows the whole report; the question
// asked then must not cost the report its last line.
TEST(ChannelCopy, AKeyAsksOnTheLastLineAndGivesTheLineBack) {
  const std::string last = "    Std Dev = 0.3536";
  for (const char* answer : {"x", "{Esc}"}) {
    SCOPED_TRACE(answer);
    attachScript(std::string(" ") + answer);
    screen::setWindow(1, 1, 80, 25);
    screen::clearWindow();
    screen::gotoXY(1, 14);
    screen::writeText(last);
    work::ChannelReport channel;
    EXPECT_EQ(channel.stopRequested(), std::string(answer) == "{Esc}");
    EXPECT_EQ(rowTrimmed(screen::screen(), 14), last);
    EXPECT_EQ(cursorAt(screen::screen()), (CursorPos{21, 14}));
  }
  attachScript("");
  EXPECT_FALSE(work::ChannelReport().stopRequested());
}

// The question stands at the start of the borrowed line, whatever column the screen's copy
// ended in, so that it neither wraps onto the next row nor follows the line's own text.
TEST(ChannelCopy, TheQuestionStartsTheBorrowedLine) {
  const std::string last = "                                         Std Dev =         5.7911";
  attachScript(" ");
  screen::setWindow(1, 1, 80, 25);
  screen::clearWindow();
  screen::gotoXY(1, 14);
  screen::writeText(last);
  EXPECT_THROW(work::ChannelReport().stopRequested(), platform::ScriptEnded);
  EXPECT_EQ(rowTrimmed(screen::screen(), 14), "*** Interrupt.  Esc=Abort :");
  EXPECT_EQ(rowTrimmed(screen::screen(), 15), "");
  attachScript("");
}

}  // namespace
}  // namespace vexa::testing
