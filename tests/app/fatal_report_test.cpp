// The fatal-error path: message on the screen and on an open output channel, exit code 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "fit/fatal_error.h"
#include "fit/problem.h"
#include "screen/console.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"
#include "work/output_channel.h"

namespace vexa::testing {
namespace {

TEST(FatalError, ReportsOnScreenAndChannelAndEndsWithCodeOne) {
  runVexa("");  // start-up installs the handler; the console stays on the run's device
  const auto file = std::filesystem::temp_directory_path() / "vexa-fatal-test.out";
  std::filesystem::remove(file);
  fit::problem.outputFileName = file.string();
  fit::problem.outputDestination = 3;
  ASSERT_EQ(work::openOutputChannel(), work::kChannelReady);
  work::channelWrite("report line");
  screen::gotoXY(1, 20);

  try {
    fit::fatalError(fit::kStackError);
    FAIL() << "fatalError returned";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 1);
  }
  EXPECT_EQ(rowTrimmed(screen::screen(), 21), "Fatal Error: Stack error");
  EXPECT_EQ(attrAt(screen::screen(), 1, 21), 14);
  EXPECT_FALSE(work::outputChannel.isOpen);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "report line\r\nFatal Error: Stack error\r\n");
  EXPECT_EQ(app::exitMessage(), "Fatal Error: Stack error");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vexa::testing
