// The printer stream into a command: what the command writes stays off the screen, and a
// command that fails is a printer error that says why.
#include "platform/printer.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/terminal_device.h"
#include "tests/platform/pty.h"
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

}  // namespace
}  // namespace vexa::platform
