// The command services on the headless device, where a command's output is captured into the
// screen: status rules, start failures in words, the shown command, the memory check, and the
// command prompt with its shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dos/command_screen.h"
#include "dos/commands.h"
#include "platform/command_runner.h"
#include "platform/host_files.h"
#include "platform/host_text.h"
#include "platform/memory.h"
#include "screen/console.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_tree.h"

namespace vexa::dos {
namespace {

using testing::attrAt;
using testing::rowTrimmed;

// The prompt the command services show before a command.
std::string prompt() { return platform::hostToCp437(platform::currentDirectory()) + " >"; }

// Screen rows 1..25 without trailing blanks.
std::vector<std::string> rows(const platform::ScreenBuffer& screen) {
  std::vector<std::string> out;
  for (int r = 1; r <= 25; ++r) out.push_back(rowTrimmed(screen, r));
  return out;
}

// The rows of screen from the first that is not blank.
std::vector<std::string> shownRows(const platform::ScreenBuffer& screen) {
  std::vector<std::string> all = rows(screen);
  std::size_t first = 0;
  while (first < all.size() && all[first].empty()) ++first;
  return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
}

// A file in tree that exists but cannot start as a program: mode 0755 and not a program, or
// 0644.
std::string unstartableFile(const testing::TempTree& tree, bool executable) {
  const std::string name = executable ? "not_a_program" : "no_exec";
  tree.file(name, "\x7f\x01\x02 no program here\n");
  const std::string path = tree.path() + "/" + name;
  namespace fs = std::filesystem;
  fs::permissions(path, executable ? fs::perms::owner_all | fs::perms::group_read
                                   : fs::perms::owner_read | fs::perms::owner_write);
  return path;
}

class DosTest : public ::testing::Test {
 protected:
  platform::HeadlessDevice& attach(std::string_view script) {
    device_ = &testing::attachScript(script);
    return *device_;
  }
  void SetUp() override { attach(""); }
  void TearDown() override {
    platform::setCommandShell("/bin/sh");
    platform::setFreeMemoryLimit(std::nullopt);
    screen::startupAttr = 0x07;
  }
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(DosTest, EmptyCommandGivesStatusOneAndRunsNothing) {
  const platform::ScreenBuffer before = screen::screen();
  std::uint8_t status = 0;
  runCommand("", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(device_->suspends(), 0);
  EXPECT_EQ(rows(screen::screen()), rows(before));
}

TEST_F(DosTest, StatusIsTheCommandsExitCode) {
  struct Case {
    const char* command;
    int status;
  };
  const Case cases[] = {{"true", 0},
                        {"exit 3", 3},
                        {"false", 1},
                        {"no_such_command_here", 127},
                        {"kill -INT $$", 130}};
  for (const Case& c : cases) {
    std::uint8_t status = 99;
    runCommand(c.command, status);
    EXPECT_EQ(status, c.status) << c.command;
  }
  EXPECT_EQ(device_->suspends(), 5);  // each one had the terminal
  EXPECT_FALSE(device_->suspended());
}

TEST_F(DosTest, ShownCommandOnAClearedScreen) {
  screen::startupAttr = 0x1E;
  screen::setColour(0x4F);
  screen::writeAt("the page before", 1, 3);
  std::uint8_t status = 9;
  runCommandShown("printf 'one\\ttwo\\n'", status);
  EXPECT_EQ(status, 0);
  // The prompt line, the output, and the empty line that ends it; the screen cleared in the
  // attribute the program started with.
  EXPECT_EQ(shownRows(screen::screen()),
            (std::vector<std::string>{prompt() + "printf 'one\\ttwo\\n'", "one     two", "", ""}));
  EXPECT_EQ(attrAt(screen::screen(), 1, 3), 0x1E);
  EXPECT_EQ(attrAt(screen::screen(), 80, 25), 0x1E);
  EXPECT_EQ(device_->suspends(), 1);
  EXPECT_FALSE(device_->suspended());
}

TEST_F(DosTest, StartFailuresInWordsOnOneLine) {
  struct Case {
    bool executable;
    std::uint8_t status;
    std::string line;
  };
  const Case cases[] = {{true, 11, "Dos error 11.  Invalid format"}, {false, 5, "Dos error 5."}};
  const testing::TempTree tree;
  for (const Case& c : cases) {
    platform::setCommandShell(unstartableFile(tree, c.executable));
    std::uint8_t status = 0;
    runCommandShown("ls", status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(shownRows(screen::screen()), (std::vector<std::string>{prompt() + "ls", c.line, ""}));
  }
}

TEST_F(DosTest, NoShellAtAll) {
  platform::setCommandShell("/nonexistent/sh");
  screen::gotoXY(1, 5);
  std::uint8_t status = 0;
  runCommand("ls", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rowTrimmed(screen::screen(), 5), "/nonexistent/sh not found.");
  EXPECT_EQ(screen::whereY(), 5);  // no new line: the caller's "Any key" follows on it
  EXPECT_EQ(device_->suspends(), 0);
}

TEST_F(DosTest, DosErrorTexts) {
  struct Case {
    std::uint8_t code;
    std::string text;
  };
  const Case cases[] = {{2, "Dos error 2.  File not found"},
                        {8, "Dos error 8.  Not enough memory"},
                        {10, "Dos error 10.  Invalid environment"},
                        {11, "Dos error 11.  Invalid format"},
                        {5, "Dos error 5.  "},
                        {0, ""}};
  for (const Case& c : cases) {
    screen::clearScreen(0x07);
    screen::gotoXY(1, 1);
    showDosError(c.code);
    EXPECT_EQ(testing::rowText(screen::screen(), 1).substr(0, c.text.size() + 1), c.text + " ");
    EXPECT_EQ(screen::whereX(), static_cast<int>(c.text.size()) + 1);
  }
}

TEST_F(DosTest, MemoryCheck) {
  platform::setFreeMemoryLimit(5302);
  checkMemory(5302);  // just enough
  screen::clearScreen(0x07);
  screen::gotoXY(1, 3);
  try {
    checkMemory(5303);
    FAIL() << "the program went on";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(rowTrimmed(screen::screen(), 3), "Not enough memory to run program.");
  EXPECT_EQ(screen::whereY(), 4);
}

// ---- The command prompt ----

// The caller's side: a screen of text and " >" at column 1 of row 12, as the help viewer
// leaves it before the prompt.
void callersPrompt() {
  for (int r = 1; r <= 25; ++r)
    screen::writeAt(std::string(80, static_cast<char>('a' + r % 26)), 1, r);
  screen::setWindow(1, 12, 80, 12);
  screen::clearWindow();
  screen::writeText(" >");
}

TEST_F(DosTest, EscAtTheFirstPromptLeavesTheScreenAlone) {
  attach("dir{Esc}");
  callersPrompt();
  const platform::ScreenBuffer before = screen::screen();
  dosPrompt();
  EXPECT_EQ(rows(screen::screen()), rows(before));
  EXPECT_EQ(device_->suspends(), 0);
}

TEST_F(DosTest, ACommandTypedAtThePromptWaitsForAKey) {
  attach("echo hi{Enter}");
  callersPrompt();
  EXPECT_THROW(dosPrompt(), platform::ScriptEnded);  // waiting for "Any key"
  EXPECT_EQ(shownRows(device_->shown()),
            (std::vector<std::string>{prompt() + "echo hi", "hi", "", "Any key to return.."}));
  EXPECT_FALSE(device_->suspended());  // taken back on the way out as well

  attach("echo hi{Enter}x");
  callersPrompt();
  dosPrompt();
  EXPECT_EQ(shownRows(screen::screen()),
            (std::vector<std::string>{prompt() + "echo hi", "hi", "", ""}));
  EXPECT_EQ(device_->keysLeft(), 0u);
  EXPECT_EQ(device_->suspends(), 1);
  EXPECT_FALSE(device_->suspended());
}

TEST_F(DosTest, ShellUntilExitInAnyCase) {
  for (const char* exit : {"exit", "EXIT", "ExIt"}) {
    attach(std::string("{Enter}echo hi{Enter}nothing{Esc}") + exit + "{Enter}");
    callersPrompt();
    dosPrompt();
    EXPECT_EQ(device_->keysLeft(), 0u) << exit;
    EXPECT_EQ(
        shownRows(screen::screen()),
        (std::vector<std::string>{"DOS shell - type EXIT to return",
                                  platform::hostToCp437(platform::systemNameAndRelease()), "",
                                  prompt() + "echo hi", "hi", "", prompt(), prompt() + exit, ""}))
        << exit;
    EXPECT_FALSE(device_->suspended());
  }
}

TEST_F(DosTest, ShellPromptsStayOnTheirLine) {
  // The caller's field reached to the edge of the screen; a shell prompt's field, after the
  // directory, is cut to what is left of its line.
  attach("{Enter}" + std::string(100, 'x') + "{Enter}");
  callersPrompt();
  EXPECT_THROW(dosPrompt(), platform::ScriptEnded);
  std::string typed;
  for (const std::string& row : rows(device_->shown()))
    if (typed.empty() && row.starts_with(prompt() + "x")) typed = row;
  EXPECT_EQ(typed.size(), 79u) << typed;
}

TEST_F(DosTest, NestedHandoverSuspendsOnce) {
  {
    CommandScreen outer;
    EXPECT_TRUE(CommandScreen::active());
    EXPECT_TRUE(CommandScreen::capturing());
    std::uint8_t status = 0;
    runCommandShown("true", status);
    runCommand("true", status);
    EXPECT_TRUE(device_->suspended());
  }
  EXPECT_FALSE(CommandScreen::active());
  EXPECT_EQ(device_->suspends(), 1);
  EXPECT_FALSE(device_->suspended());
}

}  // namespace
}  // namespace vexa::dos
