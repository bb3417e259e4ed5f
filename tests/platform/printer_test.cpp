// The printer stream into a command: what the command writes stays off the screen, and a
// command that fails is a printer error that says why.
#include "platform/printer.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/output_wait.h"
#include "platform/terminal_device.h"
#include "tests/platform/pty.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

class PrinterCommand : public ::testing::Test {
 protected:
  // Prints "data" through VEXA_PRINTER = command; returns closePrinter's result.
  int print(const std::string& command) {
    env_.set("VEXA_PRINTER", command.c_str());
    const int opened = openPrinter();
    if (opened != 0) return opened;
    printerWrite("data\r\n");
    return closePrinter();
  }
  testing::Environment env_;
};

TEST_F(PrinterCommand, WhatTheCommandWritesNeverReachesTheScreen) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // vexa as a user runs it: the terminal on its standard streams and as its controlling
    // terminal, a screen shown, then a printout into a chatty command.
    ::close(pty.master());
    setsid();
    if (ioctl(pty.slave(), TIOCSCTTY, 0) != 0) _exit(97);
    for (int fd : {0, 1, 2}) dup2(pty.slave(), fd);
    alarm(10);
    std::string error;
    auto device = openTerminal(error);
    if (!device) _exit(98);
    ScreenBuffer screen;
    screen.cells[0][0].ch = 'V';
    device->present(screen);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(96);
    const int result =
        print("|echo request id is lp-42; echo warning >&2; echo direct >/dev/tty; cat >/dev/null");
    device->present(screen);
    _exit(result == 0 ? 0 : 95);  // no restore: all the terminal gets must come from the print
  }
  ::close(go[0]);
  const std::string before = pty.outputUntil("V");
  ASSERT_NE(before.find('V'), std::string::npos);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ::close(go[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.output(), "");  // the screen is as the device left it
}

TEST_F(PrinterCommand, AFailingCommandIsAnErrorWithItsLastLine) {
  EXPECT_EQ(print("|cat >/dev/null; echo 'lp: checking'; echo 'lp: no default destination' >&2; "
                  "exit 1"),
            EIO);
  EXPECT_EQ(lastPrinterError(), "lp: no default destination");
  EXPECT_EQ(print("|cat >/dev/null; echo 'request id is lp-43'"), 0);
  EXPECT_EQ(lastPrinterError(), "");   // a success says nothing
  EXPECT_NE(print("|kill -9 $$"), 0);  // ended by a signal (the write may fail first)
  EXPECT_NE(print("|no-such-printer-command-here"), 0);
  EXPECT_NE(lastPrinterError().find("not found"), std::string::npos) << lastPrinterError();
}

TEST_F(PrinterCommand, TheCommandGetsEveryByte) {
  const testing::TempTree tree;
  env_.set("VEXA_PRINTER", ("|cat > " + tree.path() + "/printed").c_str());
  ASSERT_EQ(openPrinter(), 0);
  std::string sent;
  for (int i = 0; i < 256; ++i) sent += static_cast<char>(i);
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(printerWrite(sent));  // more than a pipe holds
  ASSERT_EQ(closePrinter(), 0);
  ASSERT_TRUE(std::filesystem::is_regular_file(tree.path() + "/printed"));
  const std::string got = tree.read("printed");
  EXPECT_EQ(got.size(), sent.size() * 400);
  EXPECT_EQ(got.substr(0, 256), sent);
}

// A wait given up once it has lasted past the quiet spell.
bool giveUpSoon(int waitedMs) { return waitedMs >= kQuietWaitMs + 100; }

TEST_F(PrinterCommand, AGivenUpWaitEndsTheCommandsWholeProcessGroup) {
  const testing::TempTree tree;
  const OutputWaitScope giveUp(giveUpSoon);
  // One command never reads, the other reads to the end and then never ends; each leaves a
  // process of its group behind it in the background.
  const char* commands[] = {"sleep 1000 & echo $$ > leader; sleep 1000",
                            "sleep 1000 & echo $$ > leader; cat > /dev/null; sleep 1000"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    std::filesystem::remove("leader");
    env_.set("VEXA_PRINTER", (std::string("|") + command).c_str());
    ASSERT_EQ(openPrinter(), 0);
    const std::string block(64 * 1024, 'x');
    bool written = true;
    for (int i = 0; i < 8 && written; ++i) written = printerWrite(block);  // more than a pipe holds
    EXPECT_EQ(closePrinter(), ECANCELED);
    EXPECT_TRUE(printerAbandoned());
    EXPECT_EQ(lastPrinterError(), "");
    const int leader = std::stoi(tree.read("leader"));
    for (int i = 0; i < 100 && testing::groupRuns(leader); ++i)  // SIGKILL takes a moment
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(testing::groupRuns(leader));
  }
}

TEST(Printer, AFifoIsWrittenInPlaceAndAMissingReaderIsGivenUp) {
  const testing::TempTree tree;
  testing::Environment env;
  ASSERT_EQ(::mkfifo("lp", 0600), 0);
  env.set("VEXA_PRINTER", (tree.path() + "/lp").c_str());
  {
    const OutputWaitScope giveUp(giveUpSoon);
    EXPECT_EQ(openPrinter(), ECANCELED);
    EXPECT_TRUE(printerAbandoned());
    EXPECT_FALSE(printerIsOpen());
  }
  std::string got;
  std::thread reader([&got, &tree] { got = testing::fileText(tree.path() + "/lp"); });
  ASSERT_EQ(openPrinter(), 0);
  EXPECT_TRUE(printerWrite("graph\r\n"));
  EXPECT_EQ(closePrinter(), 0);
  reader.join();
  EXPECT_EQ(got, "graph\r\n");
  struct stat info {};
  ASSERT_EQ(::stat("lp", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace vexa::platform
