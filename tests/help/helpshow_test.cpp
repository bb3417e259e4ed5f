// helpshow: its command line and usage text, the names of its files, the interactive mode
// and slide shows on the headless device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/helpshow.h"
#include "help/viewer.h"
#include "platform/headless_device.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"

namespace vexa::help {
namespace {

using Args = std::vector<std::string>;

const std::string kViewerFile = std::string(HELP_FIXTURES) + "/viewer.hlp";

constexpr std::string_view kUsage =
    "Using Help files created with The Tavlor.\n"
    "Correct usage: Add the following parameters to the command line...\n"
    "...... fn1[.hlp] [fn2[.shw]] [/c]\n"
    "\n"
    "fn1 = Help file name to use,\n"
    "fn2 = Optional data file (for the slide show only),\n"
    " /c = Clear screen on entry.\n"
    "\n"
    "eg.  ....  demo1 /c           (to run demo1.hlp)\n"
    "or   ....  demo1 slides1 /c   (to run demo1.hlp as a slide show)\n"
    "\n";

TEST(HelpshowCommand, ArgumentsInOrder) {
  struct Case {
    Args args;
    std::string help, slides;
    bool clear;
  };
  const Case cases[] = {
      {{}, "", "", false},
      {{"demo1"}, "demo1", "", false},
      {{"demo1", "/c"}, "demo1", "", true},  // upper-cased: /c is /C
      {{"/C", "demo1", "slides1", "extra"}, "demo1", "extra", true},
      {{"demo1", "slides1", "/?", "more"}, "", "slides1", false},  // /? forgets the help file
      {{"/?", "demo1"}, "", "", false},                            // and stops the reading
      {{"demo1", "--help"}, "", "", false},                        // --help and -h are /?
      {{"-h", "demo1"}, "", "", false},
  };
  for (const Case& c : cases) {
    const HelpshowCommand command = readHelpshowCommand(c.args);
    EXPECT_EQ(command.helpFile, c.help);
    EXPECT_EQ(command.slideFile, c.slides);
    EXPECT_EQ(command.clearScreen, c.clear);
  }
}

TEST(HelpshowCommand, ExtensionByTheLookBack) {
  struct Case {
    const char* name;
    bool has;
  };
  const Case cases[] = {
      {"demo1", false},      {"demo1.hlp", true},  {"a.b.c", true},
      {".x", true},          {"name.", false},  // the last character is not looked at
      {"d.ir\\name", false}, {"d.ir/name", false}, {"c:name", false},
      {"x", false},          {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hasExtension(c.name), c.has) << c.name;
}

TEST(HelpshowPrepare, UsageWithoutAHelpFileOrWithSlashQuestionMark) {
  for (const Args& args : {Args{}, Args{"demo1", "/?"}, Args{"/c", "/?", "demo1"}}) {
    HelpshowRun run;
    std::string out;
    EXPECT_FALSE(prepareHelpshow(args, run, out));
    EXPECT_EQ(out, kUsage);
  }
}

TEST(HelpshowPrepare, NamesUpperCasedUnlessOnlyTheTypedOneExists) {
  testing::TempTree tree;
  tree.file("DEMO1.hlp");
  tree.file("EXTRA.shw", "x\r\n");
  tree.file("slides1.shw", "x\r\n");
  HelpshowRun run;
  std::string out;
  ASSERT_TRUE(prepareHelpshow({"demo1", "slides1", "extra"}, run, out));
  EXPECT_EQ(run.helpFile, "DEMO1.hlp");
  EXPECT_EQ(run.slideFile, "EXTRA.shw");
  HelpshowRun typed;
  ASSERT_TRUE(prepareHelpshow({"guide.hlp", "slides1"}, typed, out));
  EXPECT_EQ(typed.helpFile, "guide.hlp");
  EXPECT_EQ(typed.slideFile, "slides1.shw");
  EXPECT_EQ(out, "");
}

TEST(HelpshowPrepare, ASlideShowThatCannotBeOpened) {
  testing::TempTree tree;
  tree.directory("dir.shw");
  for (const char* name : {"missing", "dir.shw"}) {
    HelpshowRun run;
    std::string out;
    EXPECT_FALSE(prepareHelpshow({"demo1", name}, run, out));
    EXPECT_EQ(out, "Error with input file: " +
                       std::string(name == std::string("missing") ? "missing.shw" : name) + "\n");
  }
}

class HelpshowRunTest : public ::testing::Test {
 protected:
  void SetUp() override { tree_.file("demo1.hlp", testing::fileText(kViewerFile)); }
  void TearDown() override {
    platform::capturePrinterOutput(nullptr);
    platform::setFreeMemoryLimit(std::nullopt);
  }
  // Runs helpshow with args and the keys of script; the exit code, or -1 when the keys ran out.
  int run(const Args& args, std::string_view script) {
    device_ = std::make_unique<platform::HeadlessDevice>(testing::keys(script));
    run_ = HelpshowRun{};
    std::string out;
    if (!prepareHelpshow(args, run_, out)) return -2;
    try {
      return runHelpshow(run_, *device_);
    } catch (const platform::ScriptEnded&) {
      return -1;
    }
  }
  static int pageShown() {
    return viewer.file.rememberedPage[static_cast<std::size_t>(viewer.currentCategory - 1)];
  }
  bool screenBlank() const {
    for (int r = 1; r <= 25; ++r)
      if (!testing::rowTrimmed(device_->shown(), r).empty()) return false;
    return true;
  }

  testing::TempTree tree_;
  std::unique_ptr<platform::HeadlessDevice> device_;
  HelpshowRun run_;
};

TEST_F(HelpshowRunTest, InteractiveUntilEscWithCtrlRDrawingAgain) {
  EXPECT_EQ(run({"demo1"}, "{^R}{PgDn}{^R}{Esc}"), 0);
  EXPECT_EQ(pageShown(), 2);
  EXPECT_EQ(viewer.helpResult, HelpResult{platform::key::Esc});
  EXPECT_TRUE(screenBlank());  // the screen it found is back
  // Esc in the opening dialogue ends it as well.
  EXPECT_EQ(run({"nothere"}, "{Esc}"), 0);
  EXPECT_FALSE(viewer.helpOpen);
}

TEST_F(HelpshowRunTest, PrintsLinksWithPrinterEmphasis) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  EXPECT_EQ(run({"demo1"}, "{F2}p{Wait}{Esc}"), 0);
  EXPECT_EQ(printed.substr(0, 30),
            "\r\n\x1b\x45Second\x1b\x46 \x1b\x45Topics\x1b\x46 \x1b\x45Over");
}

TEST_F(HelpshowRunTest, SlideShowStepsApplyTheLastActionAndWait) {
  // Each line shows the page the line before led to, then waits its own delay.
  tree_.file("show.shw", "A tour\r\n0 9\r\n20 9\r\n0 14\r\nnot run\r\n");
  platform::HeadlessDevice* device = nullptr;
  EXPECT_EQ(run({"demo1", "show"}, ""), 0);
  device = device_.get();
  EXPECT_EQ(pageShown(), 3);
  EXPECT_EQ(device->nowMs(), 200);
  EXPECT_TRUE(screenBlank());  // action 14 puts the screen back
}

TEST_F(HelpshowRunTest, ALineWithOneNumberIsDelayAndAction) {
  // 50 alone: half a second, then the same keys (PgDn) again; 15 ends as the screen is.
  tree_.file("show.shw", "t\r\n0 9\r\n50\r\n0 15\r\nx\r\n");
  EXPECT_EQ(run({"demo1", "show"}, ""), 0);
  EXPECT_EQ(pageShown(), 3);
  EXPECT_EQ(device_->nowMs(), 500);
  EXPECT_FALSE(screenBlank());
}

TEST_F(HelpshowRunTest, AWaitingKeySkipsAWaitAndEscEndsTheShow) {
  tree_.file("show.shw", "t\r\n100 9\r\n100 9\r\n0 15\r\nx\r\n");
  EXPECT_EQ(run({"demo1", "show"}, "x"), 0);
  EXPECT_EQ(pageShown(), 3);
  EXPECT_EQ(device_->nowMs(), 1000);  // the first wait was skipped
  EXPECT_EQ(run({"demo1", "show"}, "{Esc}"), 0);
  EXPECT_EQ(pageShown(), 1);  // ended after the first step
  EXPECT_TRUE(screenBlank());
  // A file of a single line runs nothing; neither does the title line.
  tree_.file("one.shw", "0 9\r\n");
  EXPECT_EQ(run({"demo1", "one"}, ""), 0);
  EXPECT_EQ(pageShown(), 1);
  EXPECT_EQ(device_->presents(), 1);
}

TEST_F(HelpshowRunTest, SlideKeysForEachAction) {
  using testing::keys;
  const std::vector<platform::Key> x = keys("x");
  EXPECT_EQ(slideKeys(1, x), keys("{Enter}"));
  EXPECT_EQ(slideKeys(2, x), keys("{Home}"));
  EXPECT_EQ(slideKeys(5, x), keys("{Down}"));
  EXPECT_EQ(slideKeys(10, x), keys("{Ctrl-PgUp}"));
  EXPECT_EQ(slideKeys(11, x), keys("{Ctrl-PgDn}"));
  EXPECT_EQ(slideKeys(12, x), keys("{BS}"));
  EXPECT_EQ(slideKeys(13, x), keys("{F1}"));
  EXPECT_EQ(slideKeys(0, x), x);
  EXPECT_EQ(slideKeys(99, x), x);
}

TEST_F(HelpshowRunTest, NotEnoughMemoryEndsWithItsMessageAndCodeZero) {
  platform::setFreeMemoryLimit(kHelpMemory - 1);
  EXPECT_EQ(run({"demo1"}, ""), 0);
  EXPECT_EQ(run_.exitMessage, "Not enough memory to run program.");
}

}  // namespace
}  // namespace vexa::help
