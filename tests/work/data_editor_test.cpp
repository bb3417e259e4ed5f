// The data editor, opened with ^D from the main screen and driven by keys.
#include "work/data_editor.h"

#include <gtest/gtest.h>

#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

using fit::problem;
using work::dataView;

// A table of n rows (r, 10 r), and optionally a block.
RunOptions rows(int n, int blockFirst = 1, int blockLast = 2000) {
  RunOptions options;
  options.setup = [=] {
    problem.dataCount = n;
    for (int r = 1; r <= n; ++r) problem.data[static_cast<std::size_t>(r)] = {1.0 * r, 10.0 * r};
    problem.blockFirst = blockFirst;
    problem.blockLast = blockLast;
  };
  return options;
}

const fit::DataPair& row(int r) { return problem.data[static_cast<std::size_t>(r)]; }
int currentRow() { return dataView.dataTop + dataView.dataRow; }
// The x column of every row, for comparing whole tables.
std::vector<Real> xs() {
  std::vector<Real> out;
  for (int r = 1; r <= problem.dataCount; ++r) out.push_back(row(r).x);
  return out;
}
std::string listLine(const VexaRun& run, int line) { return rowTrimmed(run.screen, 4 + line); }

TEST(DataEditor, OpensWithItsHeaderAndTheSingleRowZeroWhenThereIsNoData) {
  RunOptions options;
  // (A one-letter string assigned whole trips a false warning of gcc 12.)
  options.setup = [] { problem.constants[fit::independentSlot].name = std::string(1, 't'); };
  const VexaRun run = runVexa("{^D}", options);
  EXPECT_EQ(rowTrimmed(run.screen, 1),
            " Edit data for function fitting        Highlight a data block for fitting:");
  EXPECT_EQ(rowTrimmed(run.screen, 2),
            "********************************       ^T,^B = Mark top & bottom of block");
  EXPECT_EQ(rowTrimmed(run.screen, 3),
            " ^Q,^D=Quit, ^X=DelLine, ^I=InsLine,  Ctrl-Left/Right=Column,   ^R=ReadData");
  EXPECT_EQ(rowTrimmed(run.screen, 4),
            "          ---- t ----        --- f(t) ---          ^Y=DelBlock, ^F=FillData");
  EXPECT_EQ(attrAt(run.screen, 1, 1), 3);
  EXPECT_EQ(attrAt(run.screen, 40, 1), 11);
  EXPECT_EQ(listLine(run, 1), "    1.      0                   0                  ^G=Goto line #");
  EXPECT_EQ(listLine(run, 2), "");
  EXPECT_EQ(problem.dataCount, 1);
  // The x cell is being edited: the field colours, the cursor on the value.
  EXPECT_EQ(attrAt(run.screen, 13, 5), 0x30);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{13, 5}));
  EXPECT_EQ(attrAt(run.screen, 33, 5), 11);  // inside the block
}

TEST(DataEditor, TypedValuesAndEnterFillTheTableRowByRow) {
  const VexaRun run = runVexa("{^D}1.5{Enter}2{Enter}3{Enter}-4e-3{Enter}{^Q}");
  ASSERT_EQ(problem.dataCount, 3);  // Enter in the last f(x) appended row 3
  EXPECT_EQ(row(1).x, 1.5);
  EXPECT_EQ(row(1).y, 2);
  EXPECT_EQ(row(2).x, 3);
  EXPECT_EQ(row(2).y, -0.004);
  EXPECT_EQ(row(3).x, 0);
  EXPECT_EQ(rowTrimmed(run.screen, 1).substr(0, 5), " Vexa");  // back on the main screen
  // The value typed counts whatever key ends the cell.
  runVexa("{^D}7{Down}{^Q}", rows(3));
  EXPECT_EQ(row(1).x, 7);
  runVexa("{^D}{Ctrl-Right}8{^D}", rows(3));
  EXPECT_EQ(row(1).y, 8);
}

TEST(DataEditor, EnterOnTheLastRowOfAFullTableStaysThere) {
  runVexa("{^D}{End}{Ctrl-Right}{Enter}{Enter}", rows(2000));
  EXPECT_EQ(problem.dataCount, 2000);
  EXPECT_EQ(currentRow(), 2000);
  EXPECT_EQ(dataView.dataColumn, 1);  // Enter in x moved on to f(x) once more
}

TEST(DataEditor, TabInsertsARowAndOnAFullTableBeepsAndSaysSo) {
  runVexa("{^D}{Down}{Tab}{^Q}", rows(3));
  EXPECT_EQ(xs(), (std::vector<Real>{1, 0, 2, 3}));

  VexaRun run = runVexa("{^D}{Tab}", rows(2000));
  EXPECT_EQ(run.beeps.size(), 1u);
  EXPECT_EQ(rowText(run.screen, 1, 37, 73), "Max data pairs = 2000.    Any key... ");
  EXPECT_EQ(attrAt(run.screen, 37, 1), 14);
  run = runVexa("{^D}{Tab}x", rows(2000));
  EXPECT_EQ(problem.dataCount, 2000);
  EXPECT_EQ(rowTrimmed(run.screen, 1),
            " Edit data for function fitting        Highlight a data block for fitting:");
}

TEST(DataEditor, CtrlXDeletesTheCurrentRowButNeverTheLastOne) {
  runVexa("{^D}{Down}{^X}{^Q}", rows(3));
  EXPECT_EQ(xs(), (std::vector<Real>{1, 3}));
  runVexa("{^D}{End}{^X}{^Q}", rows(3));  // the cursor moves up onto the new last row
  EXPECT_EQ(xs(), (std::vector<Real>{1, 2}));
  EXPECT_EQ(currentRow(), 2);
  runVexa("{^D}{^X}{^Q}", rows(1));
  EXPECT_EQ(problem.dataCount, 1);
}

TEST(DataEditor, CtrlYDeletesTheBlock) {
  struct Case {
    const char* name;
    int count, blockFirst, blockLast;
    std::vector<Real> left;
    int cursorRow, screenLine;
  };
  const Case cases[] = {
      {"3..5 of 10", 10, 3, 5, {1, 2, 6, 7, 8, 9, 10}, 2, 2},
      {"3..2000 of 10", 10, 3, 2000, {1, 2}, 2, 2},
      {"1..2000 of 10", 10, 1, 2000, {0}, 1, 1},
      {"20..25 of 30", 30, 20, 25, {}, 19, 7},
      {"50..60 of 30", 30, 50, 60, {}, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VexaRun run = runVexa("{^D}{^Y}", rows(c.count, c.blockFirst, c.blockLast));
    if (!c.left.empty()) {
      EXPECT_EQ(xs(), c.left);
    }
    EXPECT_EQ(currentRow(), c.cursorRow);
    EXPECT_EQ(dataView.dataRow, c.screenLine);
    EXPECT_EQ(problem.blockFirst, 1);
    EXPECT_EQ(problem.blockLast, 2000);
    EXPECT_EQ(cursorAt(run.screen), (CursorPos{13, 4 + c.screenLine}));
  }
  EXPECT_EQ(problem.dataCount, 30);  // a block beyond the table deleted nothing
  runVexa("{^D}{^Y}", rows(24, 20, 25));
  EXPECT_EQ(problem.dataCount, 19);
}

TEST(DataEditor, CtrlTAndCtrlBMarkTheBlockShownInColour11) {
  VexaRun run = runVexa("{^D}{Down*2}{^T}{Down*2}{^B}", rows(8));
  EXPECT_EQ(problem.blockFirst, 3);
  EXPECT_EQ(problem.blockLast, 5);
  EXPECT_EQ(attrAt(run.screen, 1, 6), 3);
  EXPECT_EQ(attrAt(run.screen, 1, 7), 11);
  EXPECT_EQ(attrAt(run.screen, 1, 9), 11);
  EXPECT_EQ(attrAt(run.screen, 1, 10), 3);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{13, 9}));
  // A bottom above the top moves the top to row 1; a top below the bottom the bottom to 2000.
  runVexa("{^D}{Down*4}{^T}{Up*2}{^B}", rows(8));
  EXPECT_EQ(problem.blockFirst, 1);
  EXPECT_EQ(problem.blockLast, 3);
  runVexa("{^D}{Down*4}{^B}{Down*2}{^T}", rows(8));
  EXPECT_EQ(problem.blockFirst, 7);
  EXPECT_EQ(problem.blockLast, 2000);
}

TEST(DataEditor, UpAndDownScrollTheWindowByOneLine) {
  VexaRun run = runVexa("{^D}{Down*20}", rows(30));
  EXPECT_EQ(dataView.dataTop, 1);
  EXPECT_EQ(dataView.dataRow, 20);
  EXPECT_EQ(listLine(run, 1), "    2.      2                   20                 ^G=Goto line #");
  EXPECT_EQ(listLine(run, 20), "   21.      21                  210");
  run = runVexa("{^D}{Down*20}{Up*20}", rows(30));
  EXPECT_EQ(dataView.dataTop, 0);
  EXPECT_EQ(listLine(run, 1), "    1.      1                   10                 ^G=Goto line #");
  EXPECT_EQ(listLine(run, 20), "   20.      20                  200");
  EXPECT_EQ(rowTrimmed(run.screen, 25), "");
  // Up on row 1 and Down on the last row do nothing.
  runVexa("{^D}{Up}{End}{Down}", rows(30));
  EXPECT_EQ(currentRow(), 30);
}

TEST(DataEditor, PageKeysHomeEndAndGoToMoveTheWindow) {
  runVexa("{^D}{PgDn}", rows(50));
  EXPECT_EQ(dataView.dataTop, 20);
  runVexa("{^D}{PgDn}{PgDn}", rows(50));
  EXPECT_EQ(dataView.dataTop, 30);  // at most count - 20
  runVexa("{^D}{PgDn}{PgDn}{PgUp}", rows(50));
  EXPECT_EQ(dataView.dataTop, 10);
  runVexa("{^D}{End}", rows(50));
  EXPECT_EQ(dataView.dataTop, 30);
  EXPECT_EQ(currentRow(), 50);
  runVexa("{^D}{End}{Home}", rows(50));
  EXPECT_EQ(currentRow(), 1);
  runVexa("{^D}{PgDn}", rows(5));
  EXPECT_EQ(dataView.dataTop, 0);

  VexaRun run = runVexa("{^D}{^G}", rows(50));
  EXPECT_EQ(rowText(run.screen, 5, 66, 73), " 1      ");
  EXPECT_EQ(attrAt(run.screen, 67, 5), 15);
  run = runVexa("{^D}{^G}35{Enter}", rows(50));
  EXPECT_EQ(dataView.dataTop, 34);
  EXPECT_EQ(currentRow(), 35);
  EXPECT_EQ(listLine(run, 1).substr(0, 6), "   35.");
  runVexa("{^D}{^G}99{Enter}", rows(50));  // clamped to the table
  EXPECT_EQ(currentRow(), 50);
  run = runVexa("{^D}{Down}{^G}35{Esc}", rows(50));  // Esc leaves the window as it was
  EXPECT_EQ(currentRow(), 2);
  EXPECT_EQ(rowText(run.screen, 5, 66, 73), std::string(8, ' '));
}

TEST(DataEditor, FillWritesAnArithmeticSequenceIntoOneColumn) {
  VexaRun run = runVexa("{^D}{^F}");
  EXPECT_EQ(rowText(run.screen, 8, 15, 66), "\xC9" + std::string(12, '\xCD') +
                                                " Fill a column with data " +
                                                std::string(13, '\xCD') + "\xBB");
  EXPECT_EQ(rowText(run.screen, 10, 16, 60), " Data will overwrite existing data, starting ");
  EXPECT_EQ(rowText(run.screen, 11, 16, 56), " from current row [1]. <Esc> to cancel.  ");
  EXPECT_EQ(rowText(run.screen, 13, 16, 40), "    A. Left column : x   ");
  EXPECT_EQ(rowText(run.screen, 14, 16, 40), "    B. Right   \"   : f(x)");
  EXPECT_EQ(rowText(run.screen, 15, 16, 20), "---> ");
  EXPECT_EQ(attrAt(run.screen, 16, 13), 15);

  // 0 to 1 in 4 steps: five rows; the new rows have 0 in the other column.
  runVexa("{^D}{^F}b0{Enter}1{Enter}4{Enter}{^Q}");
  ASSERT_EQ(problem.dataCount, 5);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(row(r).y, 0.25 * (r - 1));
    EXPECT_EQ(row(r).x, 0);
  }
  // Rounding does not lose the final value: 0 to 0.3 in 3 steps is four rows ending on 0.3.
  runVexa("{^D}{^F}a0{Enter}.3{Enter}3{Enter}{^Q}");
  ASSERT_EQ(problem.dataCount, 4);
  EXPECT_EQ(row(4).x, 0.3);
  // Downwards, from the current row, over existing rows and beyond.
  runVexa("{^D}{Down}{^F}a5{Enter}2{Enter}-3{Enter}{^Q}", rows(3));
  EXPECT_EQ(xs(), (std::vector<Real>{1, 5, 4, 3, 2}));
  EXPECT_EQ(row(3).y, 30);
  // 0 steps write the start value only.
  runVexa("{^D}{^F}a5{Enter}9{Enter}0{Enter}{^Q}", rows(3));
  EXPECT_EQ(xs(), (std::vector<Real>{5, 2, 3}));
  // Start equal to final: the one value down to row 1999.
  runVexa("{^D}{^F}a7{Enter}7{Enter}4{Enter}{^Q}");
  EXPECT_EQ(problem.dataCount, 1999);
  EXPECT_EQ(row(1999).x, 7);
}

TEST(DataEditor, FillIsCancelledByEscOrAnotherChoice) {
  for (const char* keys : {"z", "a{Esc}", "a1{Enter}{Esc}", "b1{Enter}2{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    const VexaRun run = runVexa(std::string("{^D}{^F}") + keys, rows(3));
    EXPECT_EQ(xs(), (std::vector<Real>{1, 2, 3}));
    EXPECT_EQ(row(1).y, 10);
    // The box is gone, the list redrawn.
    EXPECT_EQ(rowTrimmed(run.screen, 7), "    3.      3                   30");
    EXPECT_EQ(rowTrimmed(run.screen, 8), "");
    EXPECT_EQ(rowTrimmed(run.screen, 12), "");
  }
}

TEST(DataEditor, CtrlRReadsColumnsFromATextFile) {
  TempTree tree;
  tree.file("pairs.txt", "x y\r\n1.5 2\r\n1.5,2\r\n   1.5   2  word\r\n1.5\t2\r\n1.5E+03, 3\r\n");
  tree.file("xs.txt", "7\n8\n");
  VexaRun run = runVexa("{^D}{^R}");
  EXPECT_EQ(rowText(run.screen, 8, 15, 66).substr(0, 45), "\xC9" + std::string(9, '\xCD') +
                                                              " Read data from ASCII text file " +
                                                              std::string(3, '\xCD'));
  EXPECT_EQ(rowText(run.screen, 13, 16, 52), "    A. Read x and f(x) from disk file");
  EXPECT_EQ(rowText(run.screen, 14, 16, 48), "    B. Read x only from disk file");
  EXPECT_EQ(rowText(run.screen, 15, 16, 51), "    C. Read f(x) only from disk file");

  run = runVexa("{^D}{^R}a");
  EXPECT_EQ(rowText(run.screen, 16, 16, 20), "--->A");
  EXPECT_EQ(rowText(run.screen, 17, 16, 30), "  Filename:  *.");  // the field after the label
  EXPECT_EQ(attrAt(run.screen, 29, 17), 0x30);

  runVexa("{^D}{^R}apairs.txt{Enter}{^Q}");
  ASSERT_EQ(problem.dataCount, 4);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(row(r).x, 1.5);
    EXPECT_EQ(row(r).y, 2);
  }
  EXPECT_EQ(row(4).x, 1500);
  EXPECT_EQ(problem.textFilePattern, "pairs.txt");

  // Choice B from row 10 of a 10-row table keeps row 10's f(x) and gives new rows 0.
  runVexa("{^D}{End}{^R}bxs.txt{Enter}{^Q}", rows(10));
  ASSERT_EQ(problem.dataCount, 11);
  EXPECT_EQ(row(10).x, 7);
  EXPECT_EQ(row(10).y, 100);
  EXPECT_EQ(row(11).x, 8);
  EXPECT_EQ(row(11).y, 0);
  // Choice C through the file list.
  runVexa("{^D}{^R}c*.txt{Enter}{Down}{Enter}{^Q}", rows(1));
  EXPECT_EQ(row(1).y, 7);
  EXPECT_EQ(row(2).y, 8);
}

TEST(DataEditor, CtrlRTellsOfAMissingOrUnreadableFile) {
  TempTree tree;
  tree.directory("adir");
  VexaRun run = runVexa("{^D}{^R}anothere.txt{Enter}", rows(2));
  EXPECT_EQ(rowText(run.screen, 17, 16, 40), "  Filename:  nothere.txt ");
  EXPECT_EQ(rowText(run.screen, 18, 16, 40), "  Not found: nothere.txt ");
  run = runVexa("{^D}{^R}aadir{Enter}", rows(2));  // a directory is no file to read
  EXPECT_EQ(rowText(run.screen, 18, 16, 33), "  Not found: adir ");
  run = runVexa("{^D}{^R}a/proc/self/mem{Enter}", rows(2));
  EXPECT_EQ(rowText(run.screen, 18, 16, 43), "  Read error: /proc/self/mem");
  run = runVexa("{^D}{^R}a/proc/self/mem{Enter}x{^Q}", rows(2));
  EXPECT_EQ(problem.dataCount, 2);
  // Esc in the name field, or another choice, ends the command.
  runVexa("{^D}{^R}ax{Esc}{^Q}", rows(2));
  EXPECT_EQ(problem.textFilePattern, "*.*");
  runVexa("{^D}{^R}d{^Q}", rows(2));
  EXPECT_EQ(problem.dataCount, 2);
  // A file with more rows than the table has left: what was read stays, and the box says so.
  tree.file("three.txt", "1 2\n3 4\n5 6\n");
  run = runVexa("{^D}{End}{^R}athree.txt{Enter}", rows(1998));
  EXPECT_EQ(rowText(run.screen, 18, 16, 49), "  Table full: read up to row 1999.");
  EXPECT_EQ(problem.dataCount, 1999);
  EXPECT_EQ(row(1999).x, 3);
}

TEST(DataEditor, TheViewIsKeptBetweenOpenings) {
  VexaRun run = runVexa("{^D}{Down*22}{Ctrl-Right}{^Q}{^D}", rows(30));
  EXPECT_EQ(dataView.dataTop, 3);
  EXPECT_EQ(dataView.dataRow, 20);
  EXPECT_EQ(dataView.dataColumn, 0);
  EXPECT_EQ(listLine(run, 1).substr(0, 6), "    4.");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{13, 24}));
}

}  // namespace
}  // namespace vexa::testing
