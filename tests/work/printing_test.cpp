// Printing from the screens through a printer command that hangs, fails or does not exist: a
// failure says why, and a wait for the printer never lasts beyond an Esc.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fit/problem.h"
#include "platform/printer.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

using fit::problem;

// a*x+b fitted to three pairs, with the output to the printer.
void placePrintedFit() {
  problem.functionLines[0] = "a*x+b";
  problem.constants[1] = {"a", 2, '*'};
  problem.constants[2] = {"b", 1, ' '};
  for (int i = 1; i <= 3; ++i)
    problem.data[static_cast<std::size_t>(i)] = {static_cast<Real>(i), 2.0 * i + 1};
  problem.dataCount = 3;
  problem.fitType = fit::FitType::AbsoluteFit;
  problem.outputDestination = 2;
}

// The process group a command wrote the number of into the file leader has ended.
void expectGroupEnded(const TempTree& tree) {
  const int leader = std::stoi(tree.read("leader"));
  for (int i = 0; i < 100 && groupRuns(leader); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(groupRuns(leader));
}

class Printing : public ::testing::Test {
 protected:
  void print(const std::string& command) { env_.set("VEXA_PRINTER", command.c_str()); }
  const TempTree tree_;
  Environment env_;
};

TEST_F(Printing, AFailingCommandShowsTheAccessErrorWithItsLastLine) {
  struct Case {
    const char* command;
    const char* beside;  // what follows the access error on row 11
  };
  const Case cases[] = {
      {"|cat >/dev/null; echo 'lp: no default destination' >&2; exit 3",
       "lp: no default destination"},
      {"|exit 3", ""},
      {"|no-such-printer-command-here", "...-printer-command-here: not found"},
  };
  const VexaRun unprinted = runVexa("{^L}", withSetup([] {
                                      placePrintedFit();
                                      problem.outputDestination = 1;
                                    }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    print(c.command);
    VexaRun run = runVexa("{^L}", withSetup(placePrintedFit));
    const std::string row = rowTrimmed(run.screen, 11);
    EXPECT_EQ(row.rfind("*** Printer access error ***", 0), 0u) << row;
    EXPECT_NE(row.find(c.beside), std::string::npos) << row;
    // Nothing of the report's row is left beside the message.
    EXPECT_EQ(row.size(), row.find("    Any key...") + 14) << row;
    // A key later the report is back as it was, waiting for its own key.
    run = runVexa("{^L}{Wait}{Enter}", withSetup(placePrintedFit));
    EXPECT_TRUE(sameCells(run.screen, unprinted.screen)) << screenDump(run.screen);
  }
}

TEST_F(Printing, EscGivesUpAReportWaitingForAHangingCommand) {
  // The command never reads and never ends; once the report waits for it, a key asks the
  // report's question and Esc there ends the command's whole group, with no error shown.
  print("|echo $$ > leader; sleep 1000 & sleep 1000");
  const VexaRun run = runVexa("{^L}{Wait}x{Esc}", withSetup(placePrintedFit));
  EXPECT_EQ(rowText(run.screen, 1, 1, 36), "    Function Values vs Supplied Data");
  EXPECT_EQ(screenDump(run.screen).find("Printer access error"), std::string::npos);
  EXPECT_TRUE(platform::printerAbandoned());
  expectGroupEnded(tree_);
}

TEST_F(Printing, EscGivesUpAGraphWaitingForAHangingCommand) {
  // A printed graph is more than a pipe holds: the printing itself waits.
  print("|echo $$ > leader; exec sleep 1000");
  const VexaRun run = runVexa("{^G}{^P}{Wait}{Esc}", withSetup(placePrintedFit));
  EXPECT_EQ(screenDump(run.screen).find("Printer access error"), std::string::npos);
  EXPECT_TRUE(platform::printerAbandoned());
  expectGroupEnded(tree_);
}

TEST_F(Printing, AFailingCommandAfterAPrintedGraphShowsTheAccessError) {
  print("|cat >/dev/null; echo 'lp: printer is off line' >&2; exit 1");
  const VexaRun run = runVexa("{^G}{^P}", withSetup(placePrintedFit));
  EXPECT_EQ(rowTrimmed(run.screen, 5),
            " *** Printer access error *** lp: printer is off line    Any key...");
}

}  // namespace
}  // namespace vexa::testing
