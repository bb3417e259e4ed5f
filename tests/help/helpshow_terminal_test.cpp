// helpshow on a pseudo-terminal, where keys arrive as bytes through the key decoder: a slide
// show's Esc typed during a wait, and keys typed while the terminal is too small.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "help/helpshow.h"
#include "help/viewer.h"
#include "platform/terminal_device.h"
#include "tests/platform/pty.h"
#include "tests/support/temp_tree.h"

namespace vexa::help {
namespace {

const std::string kViewerFile = std::string(HELP_FIXTURES) + "/viewer.hlp";

class HelpshowOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    tree_.file("demo1.hlp", testing::fileText(kViewerFile));
  }
  // A test that failed half-way leaves helpshow waiting: the hang-up ends it.
  void TearDown() override {
    if (code_.valid() &&
        code_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      pty_.closeMaster();
      code_.wait();
    }
  }

  // Starts helpshow with args on the pseudo-terminal; its exit code comes from finish().
  void start(const std::vector<std::string>& args) {
    std::string out;
    ASSERT_TRUE(prepareHelpshow(args, run_, out)) << out;
    std::string error;
    device_ = platform::openTerminalOn(pty_.slave(), pty_.slave(), error);
    ASSERT_NE(device_, nullptr) << error;
    code_ = std::async(std::launch::async, [this] { return runHelpshow(run_, *device_); });
  }

  // Reads what helpshow writes until it has ended (a terminal left unread would stop it).
  int finish() {
    while (code_.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      output_ += pty_.output(20);
    return code_.get();
  }

  static int pageShown() {
    return viewer.file.rememberedPage[static_cast<std::size_t>(viewer.currentCategory - 1)];
  }

  testing::TempTree tree_;
  platform::Pty pty_;
  HelpshowRun run_;
  std::unique_ptr<platform::TerminalDevice> device_;
  std::future<int> code_;
  std::string output_;
};

TEST_F(HelpshowOnATerminal, EscDuringAWaitEndsTheShowAfterThatWait) {
  // Three steps, each a page on after a wait of a second. Esc pressed during the first wait
  // reaches the program as a lone Esc byte when the wait is over: the show ends there, with
  // the second page, not a step later on the third.
  tree_.file("tour.shw", "A tour\r\n100 9\r\n100 9\r\n100 9\r\nnot run\r\n");
  start({"demo1", "tour"});
  output_ = pty_.outputUntil("Contents");
  ASSERT_NE(output_.find("Contents"), std::string::npos) << "the first page was not shown";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pty_.type("\x1b");
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(pageShown(), 2);
}

TEST_F(HelpshowOnATerminal, KeysTypedAtTheSizeNoticeAreDroppedWithABeep) {
  pty_.resize(64, 18);
  start({"demo1"});
  output_ = pty_.outputUntil("80 x 25");
  ASSERT_NE(output_.find("this one is 64 x 18"), std::string::npos) << output_;
  pty_.type("\x1b");  // would end helpshow
  output_ = pty_.outputUntil("\a");
  EXPECT_NE(output_.find('\a'), std::string::npos);
  EXPECT_NE(code_.wait_for(std::chrono::milliseconds(100)), std::future_status::ready);
  pty_.resize(80, 25);
  raise(SIGWINCH);  // the pseudo-terminal is not ours: deliver the signal by hand
  output_ = pty_.outputUntil("Contents");
  EXPECT_NE(output_.find("Contents"), std::string::npos) << "the page came back";
  EXPECT_NE(code_.wait_for(std::chrono::milliseconds(100)), std::future_status::ready)
      << "the Esc typed at the notice was kept";
  pty_.type("\x1b");
  EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace vexa::help
