// The child process of a command: exit statuses and signals on both sides, start failures and
// their codes, captured output, and the host facts of the prompt.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/command_runner.h"
#include "platform/host_files.h"
#include "platform/host_text.h"
#include "platform/terminal_device.h"
#include "tests/platform/pty.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

CommandStatus run(const std::string& command, std::string* output = nullptr) {
  std::string captured;
  const CommandStatus status = runShellCommand(command, CommandIo::Capture, captured);
  if (output) *output = captured;
  return status;
}

class CommandRunnerTest : public ::testing::Test {
 protected:
  void TearDown() override { setCommandShell("/bin/sh"); }
};

TEST_F(CommandRunnerTest, ExitStatusAndSignals) {
  EXPECT_EQ(run("exit 7").exitCode, 7);
  EXPECT_EQ(run("exit 0").startError, 0);
  // The command starts with the default action for SIGINT and SIGQUIT: they end it.
  EXPECT_EQ(run("kill -INT $$; exit 1").exitCode, 128 + SIGINT);
  EXPECT_EQ(run("kill -QUIT $$; exit 1").exitCode, 128 + SIGQUIT);
}

volatile std::sig_atomic_t g_interrupts = 0;
void countInterrupt(int) { g_interrupts = g_interrupts + 1; }

TEST_F(CommandRunnerTest, TheWaitingProgramIgnoresInterrupts) {
  // As the terminal does on ^C, the command interrupts its whole group: here just its parent.
  struct sigaction counting {};
  counting.sa_handler = countInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction before {};
  sigaction(SIGINT, &counting, &before);
  g_interrupts = 0;
  EXPECT_EQ(run("kill -INT $PPID; kill -QUIT $PPID; exit 4").exitCode, 4);
  EXPECT_EQ(g_interrupts, 0);
  // The program's own handler is back afterwards.
  std::raise(SIGINT);
  EXPECT_EQ(g_interrupts, 1);
  sigaction(SIGINT, &before, nullptr);
}

// Reads the numbers in file as they appear there (a process writes them when it has started).
std::vector<int> numbersFrom(const std::string& file, std::size_t count) {
  std::vector<int> numbers;
  for (int i = 0; i < 500 && numbers.size() < count; ++i) {
    numbers.clear();
    std::ifstream in(file);
    for (int n = 0; numbers.size() < count && in >> n;) numbers.push_back(n);
    if (numbers.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return numbers;
}

// Called in a child of the test: makes it a shell of its own on pty (a session with the pty as
// its terminal) that starts a program as a job: a process group of its own in the foreground,
// with the pty as its standard streams and `seconds` to live. Returns 0 in the program and the
// program's number in the shell.
pid_t startJobOn(const Pty& pty, unsigned seconds) {
  ::close(pty.master());
  ::setsid();
  if (::ioctl(pty.slave(), TIOCSCTTY, 0) != 0) ::_exit(97);
  const pid_t program = ::fork();
  if (program == 0) {
    ::setpgid(0, 0);
    for (int fd : {0, 1, 2}) ::dup2(pty.slave(), fd);
    ::alarm(seconds);
    return 0;
  }
  ::setpgid(program, program);
  ::tcsetpgrp(pty.slave(), program);
  return program;
}

TEST_F(CommandRunnerTest, ACommandOnTheTerminalEndsWithTheProgram) {
  // A shell of its own on a terminal starts the program as a job in the foreground; the program
  // runs a command with something in the background, as a help link does; then a hang-up or a
  // kill ends the program while the shell stays. Nothing of the command may go on.
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const testing::TempTree tree;
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const pid_t shell = ::fork();
    if (shell == 0) {
      const pid_t program = startJobOn(pty, 10);
      if (program == 0) {
        std::string error;
        auto device = openTerminal(error);
        if (!device) ::_exit(98);
        device->suspend();  // the command has the terminal, as dos::CommandScreen gives it
        std::string unused;
        runShellCommand("sleep 5 & echo $$ $! > command; sleep 5", CommandIo::Terminal, unused);
        ::_exit(0);
      }
      std::ofstream("program") << program << std::endl;
      ::pause();  // until the test ends it
      ::_exit(0);
    }
    const std::vector<int> command = numbersFrom("command", 2);
    const std::vector<int> program = numbersFrom("program", 1);
    ASSERT_EQ(command.size(), 2u) << "the command did not start";
    ASSERT_EQ(program.size(), 1u);
    pty.output();  // drain what the device wrote, so that it never waits on the terminal
    ::kill(program[0], sig);
    auto anyRuns = [&] {
      return testing::processRuns(program[0]) || testing::processRuns(command[0]) ||
             testing::processRuns(command[1]);
    };
    for (int i = 0; i < 100 && anyRuns(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(testing::processRuns(program[0]));
    EXPECT_FALSE(testing::processRuns(command[0]));  // the command's shell
    EXPECT_FALSE(testing::processRuns(command[1]));  // and what it started
    ::kill(shell, SIGKILL);
    ::waitpid(shell, nullptr, 0);
  }
}

void stallABit(int) {
  const timespec pause{0, 300000};
  ::nanosleep(&pause, nullptr);
}

TEST_F(CommandRunnerTest, HandingTheTerminalToACommandNeverStopsTheProgram) {
  // The command's side may take the terminal's foreground before the program's side hands it
  // over: the program is then outside the foreground for a moment, where asking the terminal
  // for anything would stop it as a background job. Many commands give that order its chance.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const pid_t shell = ::fork();
  if (shell == 0) {
    const pid_t program = startJobOn(pty, 20);
    if (program == 0) {
      while (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) ::usleep(1000);
      // The program is held up again and again for longer than a child takes to start (a
      // timer a child does not inherit), so that the command's side often goes first.
      struct sigaction stall {};
      stall.sa_handler = stallABit;
      stall.sa_flags = SA_RESTART;
      sigemptyset(&stall.sa_mask);
      sigaction(SIGPROF, &stall, nullptr);
      const itimerval often{{0, 50}, {0, 50}};
      ::setitimer(ITIMER_PROF, &often, nullptr);
      std::string unused;
      for (int i = 0; i < 500; ++i) runShellCommand("true", CommandIo::Terminal, unused);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(program, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      ::kill(program, SIGKILL);
      ::_exit(1);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(shell, &status, 0), shell);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 1) << "the program was stopped";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CommandRunnerTest, CommandsGetTheDefaultPipeSignal) {
  // The terminal device ignores SIGPIPE; a command must not inherit that, or the writer of a
  // pipeline whose reader has gone complains instead of ending quietly.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::string output;
  EXPECT_EQ(run("yes | head -n 1", &output).exitCode, 0);
  EXPECT_EQ(output, "y\n");
  std::signal(SIGPIPE, previous);
}

TEST_F(CommandRunnerTest, CapturedOutputAndInput) {
  std::string output;
  run("echo out; echo err >&2", &output);
  EXPECT_EQ(output, "out\nerr\n");
  EXPECT_EQ(run("cat", &output).exitCode, 0);  // input is empty: cat ends at once
  EXPECT_EQ(output, "");
  // Output beyond the limit is read and dropped, so the command still ends.
  EXPECT_EQ(run("head -c 100000 /dev/zero | tr '\\0' x", &output).exitCode, 0);
  EXPECT_EQ(output.size(), kMaxCapturedOutput);
}

TEST_F(CommandRunnerTest, StartFailures) {
  namespace fs = std::filesystem;
  const testing::TempTree tree;
  tree.file("runner_garbage", "\x01\x02 not a program\n");
  const std::string garbage = tree.path() + "/runner_garbage";
  fs::permissions(garbage, fs::perms::owner_all);
  setCommandShell(garbage);
  EXPECT_EQ(run("true").startError, start_error::kInvalidFormat);
  fs::permissions(garbage, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run("true").startError, start_error::kAccessDenied);
  setCommandShell("/nonexistent/sh");
  EXPECT_EQ(run("true").startError, start_error::kFileNotFound);
  setCommandShell(garbage + "/sh");
  EXPECT_EQ(run("true").startError, start_error::kPathNotFound);
}

TEST(StartErrorCode, ErrnoToDosCodes) {
  struct Case {
    int err, code;
  };
  const Case cases[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {EACCES, 5},
                        {ENOMEM, 8}, {EAGAIN, 8}, {E2BIG, 10},  {ENOEXEC, 11}, {EIO, 31}};
  for (const Case& c : cases) EXPECT_EQ(startErrorCode(c.err), c.code) << c.err;
}

TEST(HostFacts, DirectoryAndSystem) {
  EXPECT_EQ(currentDirectory(), std::filesystem::current_path().string());
  std::string output;
  run("uname -sr", &output);
  EXPECT_EQ(output, systemNameAndRelease() + "\n");
}

TEST(HostText, CodePage437AndUtf8) {
  EXPECT_EQ(cp437ToHost("ls caf\x82"), "ls caf\xC3\xA9");
  EXPECT_EQ(cp437ToHost("\xC9\xCD"), "\xE2\x95\x94\xE2\x95\x90");
  EXPECT_EQ(hostToCp437("caf\xC3\xA9 \xE2\x95\x94"), "caf\x82 \xC9");
  EXPECT_EQ(hostToCp437("\xE2\x82\xAC"), "?");  // the euro sign has no form
  EXPECT_EQ(hostToCp437("a\xFF"
                        "b\xC3"),
            "a?b?");                         // bytes that are not UTF-8
  EXPECT_EQ(hostToCp437("\xC0\xAF"), "??");  // nor an overlong form
  EXPECT_EQ(hostToCp437(cp437ToHost("\x80\xA4\xE1\xFE")), "\x80\xA4\xE1\xFE");
}

}  // namespace
}  // namespace vexa::platform
