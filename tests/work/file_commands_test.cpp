// ^S, ^R and ^K on the main screen, over real files: saving and reading back, bad files, and
// saves that fail (a read-only directory, a full file system) without harming the old file.
#include "work/file_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "files/data_file.h"
#include "fit/problem.h"
#include "plot/graph_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"
#include "work/data_editor.h"

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;
using fit::problem;

// A problem with something in every part that the data file holds.
void placeProblem() {
  problem.functionLines[0] = "a*exp(b*x)";
  problem.functionLines[1] = "+c";
  // Slots count from 1. Marked and unmarked constants are both present, so the saved text has to
  // hold each kind.
  problem.constants[1] = {std::string(1, 'a'), 2.5, '*'};
  problem.constants[2] = {std::string(1, 'b'), -0.25, '*'};
  problem.constants[3] = {std::string(1, 'c'), 0.5, ' '};
  problem.constantCount = 3;
  problem.dataCount = 40;
  // Rows count from 1 as well; row 40 is x = 20, y = 2.1, and the reading test looks at that last
  // row.
  for (int r = 1; r <= 40; ++r)
    problem.data[static_cast<std::size_t>(r)] = {0.5 * r, 2.5 - 0.01 * r};
  problem.fitType = fit::FitType::AbsoluteFit;
  plot::graphSettings.heading = "Decay";
}

std::size_t entriesIn(const std::string& dir) {
  // Counts the direct entries of every kind, not those inside subdirectories, which is enough to
  // notice a file left behind by a save.
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

bool saysDiskAccessError(const VexaRun& run) {
  // rfind from position 0 compares just the beginning of the row, so what follows the message does
  // not matter.
  return rowText(run.screen, 11).rfind("*** Disk access error ***    Any key...", 0) == 0;
}

TEST(FileCommands, SavedProblemsReadBackWhole) {
  TempTree tree;
  VexaRun run = runVexa("{^S}decay.fit{Enter}", withSetup(placeProblem));
  EXPECT_EQ(problem.dataFileName, "decay.fit");
  EXPECT_EQ(rowText(run.screen, 9, 28, 37), " decay.fit");
  EXPECT_EQ(attrAt(run.screen, 29, 9), 12);
  const std::string saved = tree.read("decay.fit");
  // The globals still hold the run's state here, so the file is compared with the text of the
  // problem that was saved.
  EXPECT_EQ(saved, files::dataFileText(problem, plot::graphSettings));
  EXPECT_EQ(saved.rfind("Vexa data file\r\nx\r\na*exp(b*x)\r\n+c\r\n*** \r\n", 0), 0u);
  EXPECT_EQ(entriesIn(tree.path()), 1u);  // no temporary file left beside it

  // A second run starts from the defaults and reads the file back.
  run = runVexa("{^R}decay.fit{Enter}");
  EXPECT_EQ(problem.functionLines[0], "a*exp(b*x)");
  EXPECT_EQ(problem.functionLines[1], "+c");
  EXPECT_EQ(problem.constants[2].name, "b");
  EXPECT_EQ(problem.constants[2].value, -0.25);
  EXPECT_EQ(problem.constants[2].fitMark, '*');
  EXPECT_EQ(problem.dataCount, 40);
  EXPECT_EQ(problem.data[40].x, 20);
  EXPECT_EQ(problem.fitType, fit::FitType::AbsoluteFit);
  EXPECT_EQ(plot::graphSettings.heading, "Decay");
  EXPECT_EQ(problem.dataFileName, "decay.fit");
  EXPECT_EQ(problem.dataFilePattern, "decay.fit");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "a*exp(b*x)");
  EXPECT_EQ(rowTrimmed(run.screen, 15), "+c");
  EXPECT_EQ(rowText(run.screen, 3, 20, 47), "1. Function fit (absolute)  ");
  EXPECT_EQ(rowText(run.screen, 8, 28, 37), " decay.fit");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 14}));

  // Saving again replaces the file; a pattern picks from the list.
  runVexa("{^R}{Enter}{Enter}{End}+d{^S}{Enter}");
  // The +d typed after {End} lands behind the last function line, and {^S}{Enter} accepts the name
  // the problem was read under, so the change is found in the same file.
  EXPECT_EQ(tree.read("decay.fit").find("+c+d\r\n") != std::string::npos, true);
}

TEST(FileCommands, ReadingResetsTheBlockTheDataViewAndTheEditorCursor) {
  TempTree tree;
  runVexa("{^S}p.fit{Enter}", withSetup(placeProblem));
  RunOptions options;
  // The problem itself comes from the file saved by the run before; the setup just moves the block
  // and the data view away from the values expected after reading.
  options.setup = [] {
    problem.blockFirst = 3;
    problem.blockLast = 5;
    work::dataView = {9, 10, 1};
  };
  // The cursor keys come first, so that the place checked after reading is not simply the one
  // where the cursor started.
  const VexaRun run = runVexa("{Down*3}{End}{^R}p.fit{Enter}", options);
  EXPECT_EQ(problem.blockFirst, 1);
  // The block becomes the whole table of 2000 rows again, not the 40 rows read.
  EXPECT_EQ(problem.blockLast, 2000);
  EXPECT_EQ(work::dataView.dataRow, 1);
  EXPECT_EQ(work::dataView.dataTop, 0);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 14}));
}

TEST(FileCommands, AFileThatCannotBeReadChangesNothing) {
  TempTree tree;
  tree.directory("adir");
  // A missing file and a directory get the same message. Nothing of the old problem may be cleared
  // before the file proves readable.
  for (const char* name : {"nothere.fit", "adir"}) {
    SCOPED_TRACE(name);
    const VexaRun run = runVexa(std::string("{^R}") + name + "{Enter}", withSetup(placeProblem));
    EXPECT_EQ(rowTrimmed(run.screen, 11), std::string(name) + " = <Bad Filename!>    Any key...");
    EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
    EXPECT_EQ(problem.functionLines[0], "a*exp(b*x)");
    EXPECT_EQ(problem.dataFileName, "*.fit");
  }
  // A long name shows its end and keeps the message on its row.
  const std::string longName = std::string(70, 'n') + ".fit";
  // The name has 74 characters. Its beginning gives way to three dots, so that the message does
  // not run on into row 12.
  const VexaRun run = runVexa("{^R}" + longName + "{Enter}", withSetup(placeProblem));
  EXPECT_EQ(rowTrimmed(run.screen, 11).substr(0, 8), "...nnnnn");
  EXPECT_NE(rowTrimmed(run.screen, 11).find(".fit = <Bad Filename!>"), std::string::npos);
  EXPECT_EQ(rowText(run.screen, 12, 1, 1), "\xCD");
}

TEST(FileCommands, AFileThatIsNoDataFileLeavesNoFunctionAndNoConstants) {
  TempTree tree;
  tree.file("notes.fit", "Some notes\r\n");
  VexaRun run = runVexa("{^R}notes.fit{Enter}", withSetup(placeProblem));
  EXPECT_EQ(rowTrimmed(run.screen, 11), "notes.fit = <not a Vexa data file!>    Any key...");
  // The x is taken as the answer to "Any key...": it clears the message and does not get into the
  // function. The setup places the full problem again before this run.
  run = runVexa("{^R}notes.fit{Enter}x", withSetup(placeProblem));
  EXPECT_EQ(problem.functionLines[0], "");
  EXPECT_EQ(problem.constants[1].name, "");
  EXPECT_EQ(problem.dataFileName, "");
  EXPECT_EQ(problem.dataCount, 40);  // the data stay
  EXPECT_EQ(rowTrimmed(run.screen, 14), "");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
}

TEST(FileCommands, AFileLargerThanTheTablesSaysWhatWasRead) {
  const TempTree tree;
  std::string text = "Vexa data file\r\nx\r\na*x\r\n*** \r\n1 constants...\r\n1 *a\r\n";
  // The header announces 2500 pairs and as many rows follow, so it is the table's 2000 rows that
  // end the reading and not the end of the file.
  text += "2500 data pairs.\r\n";
  for (int row = 1; row <= 2500; ++row) text += std::to_string(row) + "  1\r\n";
  tree.file("big.fit", text);
  const VexaRun run = runVexa("{^R}big.fit{Enter}");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "Only the first 2000 data pairs were read.    Any key...");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x");  // over the problem as it was read
  EXPECT_EQ(problem.dataCount, 2000);
}

TEST(FileCommands, CtrlKChoosesTheOutputFile) {
  TempTree tree;
  VexaRun run = runVexa("{^K}report.txt{Enter}");
  EXPECT_EQ(problem.outputFileName, "report.txt");
  EXPECT_EQ(rowText(run.screen, 10, 28, 38), " report.txt");
  EXPECT_EQ(attrAt(run.screen, 29, 10), 12);
  // Esc drops the name typed. The default is back in place of report.txt, as each run starts from
  // the defaults.
  run = runVexa("{^K}other{Esc}");
  EXPECT_EQ(problem.outputFileName, "vexa.out");
}

// ---- Saves that fail ----

constexpr const char* kOldFile = "Vexa data file\r\nx\r\nold\r\n";

TEST(FileCommands, ASaveOntoAFifoOrADirectoryIsRefused) {
  TempTree tree;
  // Opening a FIFO that has no reader blocks a writer, and renaming a file onto it would replace
  // it, so a save has to check the kind of its target before it does either.
  ASSERT_EQ(::mkfifo("pipe.fit", 0600), 0);
  tree.directory("dir.fit");
  for (const char* name : {"pipe.fit", "dir.fit"}) {
    SCOPED_TRACE(name);
    const VexaRun run = runVexa(std::string("{^S}") + name + "{Enter}", withSetup(placeProblem));
    EXPECT_EQ(rowTrimmed(run.screen, 11),
              std::string(name) + " = <not a file: not saved!>    Any key...");
  }
  EXPECT_TRUE(fs::is_fifo("pipe.fit"));
  EXPECT_TRUE(fs::is_directory("dir.fit"));
  EXPECT_EQ(entriesIn(tree.path()), 2u);
}

TEST(FileCommands, ASaveIntoAReadOnlyDirectoryKeepsTheOldFile) {
  // Root passes the permission checks, so the save would succeed and the test would show nothing.
  if (!permissionsCanBeTested()) GTEST_SKIP() << "cannot leave root to meet file permissions";
  TempTree tree;
  tree.file("ro/old.fit", kOldFile);
  fs::permissions(tree.path() + "/ro/old.fit", fs::perms::all);  // the file itself may be written
  // Others may read and search the tree's own directory, so that a child that has left root can
  // still reach ro/.
  fs::permissions(tree.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  // Without a write bit on ro/, no new file can be created beside old.fit and none renamed onto
  // it.
  fs::permissions(tree.path() + "/ro", fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  // The child has its own memory, so it checks its screen itself and hands back a bool; the files
  // are checked from this process.
  const bool told = passesInChild(
      [] { return saysDiskAccessError(runVexa("{^S}ro/old.fit{Enter}", withSetup(placeProblem))); },
      true);
  EXPECT_TRUE(told);
  EXPECT_EQ(tree.read("ro/old.fit"), kOldFile);
  EXPECT_EQ(entriesIn(tree.path() + "/ro"), 1u);
  // A read-only file in a writable directory is not replaced either.
  tree.file("w/locked.fit", kOldFile);
  fs::permissions(tree.path() + "/w", fs::perms::all);
  // Renaming onto a file needs write permission on the directory, not on the file, so here a
  // rename would succeed. The save has to heed the file's own permission to keep it.
  fs::permissions(tree.path() + "/w/locked.fit", fs::perms::owner_read | fs::perms::others_read);
  EXPECT_TRUE(passesInChild(
      [] {
        return saysDiskAccessError(runVexa("{^S}w/locked.fit{Enter}", withSetup(placeProblem)));
      },
      true));
  EXPECT_EQ(tree.read("w/locked.fit"), kOldFile);
  EXPECT_EQ(entriesIn(tree.path() + "/w"), 1u);
}

// A small tmpfs mounted for the test, filled up; empty when this process may not mount.
struct FullFileSystem {
  // Empty while nothing is mounted; the test and the destructor both go by it.
  std::string path;
  explicit FullFileSystem(const std::string& where) {
    fs::create_directories(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0) return;
    path = where;
    // Written before the filler, while there is room; the temporary stream closes at the end of
    // the statement.
    std::ofstream(path + "/old.fit", std::ios::binary) << kOldFile;
    std::ofstream filler(path + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    // 64 blocks of 4096 bytes are 256 KiB, four times the mount's size, so the space runs out
    // first. The flush sends each block on at once, and a failed one ends the loop at the next
    // write.
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
  }
  ~FullFileSystem() {
    // MNT_DETACH takes the mount out of the tree even while a file in it is still open.
    if (!path.empty()) ::umount2(path.c_str(), MNT_DETACH);
  }
};

TEST(FileCommands, ASaveOntoAFullFileSystemKeepsTheOldFile) {
  TempTree tree;
  // Declared after tree and so destroyed before it: the mount is gone when the tree goes.
  FullFileSystem full(tree.path() + "/full");
  if (!full.path.empty()) {
    EXPECT_TRUE(saysDiskAccessError(runVexa("{^S}full/old.fit{Enter}", withSetup(placeProblem))));
    EXPECT_EQ(tree.read("full/old.fit"), kOldFile);
    EXPECT_EQ(entriesIn(full.path), 2u);  // the old file and the filler, no temporary file
    return;
  }
  // Without the right to mount, a file size limit makes the writes fail the same way.
  tree.file("old.fit", kOldFile);
  // The signal setting and the limit hold for a whole process, and a lowered hard limit cannot be
  // raised again without privilege, so they are set in a child. With SIGXFSZ not ignored, the
  // first write past the limit would kill the child instead of failing.
  EXPECT_TRUE(passesInChild([] {
    ::signal(SIGXFSZ, SIG_IGN);
    // 512 bytes are ample for the old file's 24 but must be too few for the placed problem with
    // its 40 rows.
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return saysDiskAccessError(runVexa("{^S}old.fit{Enter}", withSetup(placeProblem)));
  }));
  EXPECT_EQ(tree.read("old.fit"), kOldFile);
  EXPECT_EQ(entriesIn(tree.path()), 2u);  // old.fit and the empty full/
}

}  // namespace
}  // namespace vexa::testing
