// The output channel: the printer stream and report files with the overwrite/append question.
#include "work/output_channel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fit/problem.h"
#include "platform/headless_device.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "tests/support/environment.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_tree.h"

namespace vexa::work {
namespace {

using testing::rowTrimmed;

// Drives the output channel against real files, a capture string and shell commands, with scripted
// keys answering whatever it asks. A test sets the destination in fit::problem (2 for the printer,
// 3 for a file), attaches its keys, then opens, writes and closes. An empty script is itself a
// check, because a wait for a key then throws ScriptEnded. The problem, the screen and the channel
// are global, so the setup resets the problem and points its report file into the test's own
// temporary tree.
class OutputChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fit::resetProblem(fit::problem);
    fit::problem.outputFileName = tree_.path() + "/report.out";
  }
  // The capture target may be a string local to a test body, so the pointer must not outlive the
  // test.
  void TearDown() override { platform::capturePrinterOutput(nullptr); }
  void keys(std::string_view script) { device_ = &testing::attachScript(script); }
  // Opens the disk channel with the given answer keys, writes text and closes it.
  int writeReport(std::string_view answer, const std::string& text) {
    keys(answer);
    fit::problem.outputDestination = 3;
    const int status = openOutputChannel();
    // A cancelled or failed open leaves nothing to write or close, so the caller gets the status
    // at once.
    if (status != kChannelReady) return status;
    channelWrite(text);
    EXPECT_TRUE(closeOutputChannel());
    return status;
  }
  static std::string fileText() { return testing::fileText(fit::problem.outputFileName); }
  const testing::TempTree tree_;
  // Put back even when a failed ASSERT leaves the test early: the printer target must not leak
  // into the next.
  testing::Environment env_;
  // Null until keys() runs, and replaced by each later call, so keysLeft() counts only the latest
  // script.
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(OutputChannelTest, NewFileIsCreatedWithoutAQuestion) {
  EXPECT_EQ(writeReport("", "first\r\n"), kChannelReady);
  EXPECT_EQ(fileText(), "first\r\n");
  EXPECT_EQ(rowTrimmed(screen::screen(), 11), "");
}

TEST_F(OutputChannelTest, ExistingFileAsksOverwriteAppendOrCancel) {
  struct Case {
    const char* answer;
    int status;
    const char* after;
  };
  const Case cases[] = {
      {"o", kChannelReady, "new"},        {"O", kChannelReady, "new"},
      {"a", kChannelReady, "oldnew"},     {"A", kChannelReady, "oldnew"},
      {"c", kChannelCancelled, "old"},    {"x", kChannelCancelled, "old"},
      {"{F1}", kChannelCancelled, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each answer needs a fresh "old", since the case before may have left "new" or "oldnew". The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // channel opens.
    std::ofstream(fit::problem.outputFileName, std::ios::binary) << "old";
    EXPECT_EQ(writeReport(c.answer, "new"), c.status);
    EXPECT_EQ(fileText(), c.after);
    EXPECT_EQ(rowTrimmed(screen::screen(), 11), "");  // the question is gone again
    // The answer took exactly one key; the channel did not ask twice.
    EXPECT_EQ(device_->keysLeft(), 0u);
  }
}

// Choosing overwrite must not truncate at once: the old text goes with the first write, so a
// report given up after the question costs nothing.
TEST_F(OutputChannelTest, OverwriteEmptiesTheFileOnlyWhenTheReportWrites) {
  std::ofstream(fit::problem.outputFileName, std::ios::binary) << "old report";
  keys("o");
  fit::problem.outputDestination = 3;
  ASSERT_EQ(openOutputChannel(), kChannelReady);
  EXPECT_TRUE(closeOutputChannel());  // given up before the first line
  EXPECT_EQ(fileText(), "old report");

  EXPECT_EQ(writeReport("o", "new"), kChannelReady);
  EXPECT_EQ(fileText(), "new");
}

TEST_F(OutputChannelTest, QuestionText) {
  std::ofstream(fit::problem.outputFileName) << "old";
  keys("");
  fit::problem.outputDestination = 3;
  // With no key to read, the exception leaves the question standing on the screen, where its text
  // and colour can be checked.
  EXPECT_THROW(openOutputChannel(), platform::ScriptEnded);
  EXPECT_EQ(rowTrimmed(screen::screen(), 11), "File exists.  Overwrite/Append/Cancel?  (O,A,C) :");
  EXPECT_EQ(testing::attrAt(screen::screen(), 1, 11), 14);
}

TEST_F(OutputChannelTest, MissingDirectoryIsADiskAccessError) {
  fit::problem.outputFileName = tree_.path() + "/no such dir/r.out";
  keys("");
  fit::problem.outputDestination = 3;
  EXPECT_THROW(openOutputChannel(), platform::ScriptEnded);  // waiting for the key
  EXPECT_EQ(rowTrimmed(screen::screen(), 11), "*** Disk access error ***    Any key...");
  // The second attempt has a key for the message, so the open returns its positive error status
  // and clears row 11.
  keys("{F1}");
  EXPECT_GT(openOutputChannel(), 0);
  EXPECT_EQ(rowTrimmed(screen::screen(), 11), "");
  EXPECT_FALSE(outputChannel.isOpen);
}

TEST_F(OutputChannelTest, PrinterStreamStartsWithBlankBackspaceAndLineEnd) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  keys("");
  fit::problem.outputDestination = 2;
  ASSERT_EQ(openOutputChannel(), kChannelReady);
  channelWrite("report\r\n\f");
  EXPECT_TRUE(closeOutputChannel());
  // The first four bytes come from the channel itself, ahead of the text the test wrote.
  EXPECT_EQ(printed, " \b\r\nreport\r\n\f");
}

// Goes through three forms of VEXA_PRINTER in turn: a plain file, a path that cannot be opened,
// and a command after a leading bar.
TEST_F(OutputChannelTest, PrinterTargetFromTheEnvironment) {
  const std::string target = tree_.path() + "/printer.bytes";
  env_.set("VEXA_PRINTER", target.c_str());
  keys("");
  fit::problem.outputDestination = 2;
  ASSERT_EQ(openOutputChannel(), kChannelReady);
  channelWrite("x\f");
  EXPECT_TRUE(closeOutputChannel());
  ASSERT_EQ(openOutputChannel(), kChannelReady);  // a printer file is appended to
  EXPECT_TRUE(closeOutputChannel());
  // Two openings give two prefixes: the first is followed by "x\f", the second by nothing because
  // no text was written.
  EXPECT_EQ(testing::fileText(target), " \b\r\nx\f \b\r\n");

  env_.set("VEXA_PRINTER", (tree_.path() + "/missing/lp").c_str());
  keys("{Enter}");
  EXPECT_GT(openOutputChannel(), 0);
  EXPECT_EQ(device_->keysLeft(), 0u);

  env_.set("VEXA_PRINTER", ("|cat > '" + tree_.path() + "/piped'").c_str());
  keys("");
  ASSERT_EQ(openOutputChannel(), kChannelReady);
  channelWrite("p");
  EXPECT_TRUE(closeOutputChannel());
  // The file is read straight after the close, so the close has to wait until the command has
  // finished.
  EXPECT_EQ(tree_.read("piped"), " \b\r\np");
}

TEST_F(OutputChannelTest, FailingPrinterCommandIsReportedOnClose) {
  env_.set("VEXA_PRINTER", "|exit 3");
  keys("{Enter}");
  fit::problem.outputDestination = 2;
  // The command starts, so the channel opens; its exit status is the failure, seen on close.
  ASSERT_EQ(openOutputChannel(), kChannelReady);
  // The open succeeded without using the Enter, which is therefore still there for the error
  // message shown by the close.
  EXPECT_FALSE(closeOutputChannel());
  EXPECT_EQ(device_->keysLeft(), 0u);  // the error waited for its key
}

}  // namespace
}  // namespace vexa::work
