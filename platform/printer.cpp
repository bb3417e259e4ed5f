// The printer byte stream over a file, a device or a pipe into a command.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/child_groups.h"
#include "platform/output_wait.h"

extern char** environ;

namespace vexa::platform {
namespace {

// Bytes gather here and go out in blocks of this size, and at each flush.
constexpr std::size_t kBlock = 16 * 1024;

int g_fd = -1;  // the open stream (file, device, FIFO or the pipe into a command), non-blocking
std::string g_pending;
bool g_captured = false;
bool g_writeFailed = false;
int g_writeError = 0;
bool g_abandoned = false;
std::string* g_sink = nullptr;

// The running printer command: its process (the leader of a group of its own) and the file that
// takes what it writes.
pid_t g_command = -1;
int g_commandOutput = -1;
std::string g_commandError;

int errorOr(int fallback) { return errno != 0 ? errno : fallback; }

// An unnamed temporary file for the command's output and error streams, or /dev/null when
// none can be made.
int outputFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vexa-lp-XXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) {
    ::unlink(path.c_str());
    return fd;
  }
  return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// The last line the command wrote that has something to say, in printable ASCII and at most
// 80 characters.
std::string lastLineOf(int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) return {};
  const off_t start = size > 4096 ? size - 4096 : 0;
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  const ssize_t n = ::pread(fd, tail.data(), tail.size(), start);
  tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t end = tail.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  const std::size_t begin = tail.find_last_of("\r\n", end);
  std::string line = tail.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin + 1));
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  }
  // The shell's own prefix ("sh: 1: ", "sh: line 1: ") says nothing the user needs.
  if (line.rfind("sh: ", 0) == 0) {
    std::size_t at = 4;
    if (line.compare(at, 5, "line ") == 0) at += 5;
    const std::size_t digits = line.find_first_not_of("0123456789", at);
    if (digits != std::string::npos && digits > at && line.compare(digits, 2, ": ") == 0)
      line.erase(0, digits + 2);
  }
  if (line.size() > 80) line.resize(80);
  return line;
}

// Starts `/bin/sh -c command` with its standard input on a pipe from us. Its output and error
// streams go to a temporary file, never to the terminal, and it runs in a session of its own,
// so it cannot reach the terminal through /dev/tty either: nothing it writes can land on the
// screen. Signals the program ignores or blocks are back at their defaults in it.
int startCommand(const char* command) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return errorOr(EIO);
  g_commandOutput = outputFile();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  if (g_commandOutput >= 0) {
    posix_spawn_file_actions_adddup2(&actions, g_commandOutput, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, g_commandOutput, STDERR_FILENO);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char sh[] = "sh";
  char dashC[] = "-c";
  std::string text = command;
  char* argv[] = {sh, dashC, text.data(), nullptr};
  const int error = ::posix_spawn(&g_command, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[0]);
  if (error != 0) {
    g_command = -1;
    ::close(pipeFds[1]);
    return error;
  }
  addChildGroup(g_command);
  // Non-blocking, so that a command that stops reading keeps no write waiting for ever.
  ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  g_fd = pipeFds[1];
  return 0;
}

// Waits for the command to end (or ends its process group when the wait is given up); a status
// other than 0, an end by a signal or an abandoned job is a failure, and then its last line of
// output is kept for lastPrinterError.
int finishCommand() {
  int error = 0;
  if (g_command > 0) {
    int status = 0;
    if (g_abandoned || !waitForChild(g_command, status)) {
      g_abandoned = true;
      endChildGroup(g_command);
      error = ECANCELED;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error = EIO;
    }
  }
  if (g_command > 0) removeChildGroup(g_command);
  if (error == EIO && g_commandOutput >= 0) g_commandError = lastLineOf(g_commandOutput);
  if (g_commandOutput >= 0) ::close(g_commandOutput);
  g_command = -1;
  g_commandOutput = -1;
  return error;
}

// Opens a file or a device: a file is appended to; a device or a FIFO is written in place,
// without waiting for ever for a reader.
int openTarget(const std::string& target) {
  struct stat info {};
  const bool stream =
      ::stat(target.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
  if (stream) {
    g_fd = openStreamWaiting(target, O_APPEND);
  } else {
    g_fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  }
  if (g_fd < 0) {
    if (errno == ECANCELED) g_abandoned = true;
    return errorOr(EIO);
  }
  return 0;
}

// Sends what has gathered; a failure (or an abandoned job) is remembered and drops the rest.
bool sendPending() {
  if (!g_writeFailed && !g_pending.empty() && !writeWaiting(g_fd, g_pending)) {
    g_writeFailed = true;
    g_writeError = errorOr(EIO);
    if (g_writeError == ECANCELED) g_abandoned = true;
  }
  g_pending.clear();
  return !g_writeFailed;
}

}  // namespace

std::string printerTarget() {
  const char* target = std::getenv("VEXA_PRINTER");
  return target != nullptr && *target != '\0' ? target : "vexa.prn";
}

int openPrinter() {
  if (printerIsOpen()) closePrinter();
  g_writeFailed = false;
  g_writeError = 0;
  g_abandoned = false;
  g_pending.clear();
  g_commandError.clear();
  if (g_sink != nullptr) {
    g_captured = true;
    return 0;
  }
  const std::string target = printerTarget();
  errno = 0;
  if (target[0] == '|') {
    // The command line comes from the user's own environment: running it is the point. A command
    // that ends early must show up as a failed write, not kill the program with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    const int error = startCommand(target.c_str() + 1);
    if (error != 0) finishCommand();
    return error;
  }
  return openTarget(target);
}

bool printerWrite(std::string_view bytes) {
  if (g_captured) {
    g_sink->append(bytes);
    return true;
  }
  if (g_fd < 0 || g_writeFailed) return false;
  g_pending.append(bytes);
  return g_pending.size() < kBlock || sendPending();
}

bool printerFlush() {
  if (g_captured) return true;
  if (g_fd < 0) return false;
  return sendPending();
}

int closePrinter() {
  if (g_captured) {
    g_captured = false;
    return 0;
  }
  if (g_fd < 0 && g_command <= 0) return 0;
  if (g_fd >= 0) {
    sendPending();
    if (::close(g_fd) != 0 && !g_writeFailed && errno != EINTR) {
      g_writeFailed = true;
      g_writeError = errorOr(EIO);
    }
    g_fd = -1;
  }
  int error = g_writeFailed ? g_writeError : 0;
  if (g_command > 0 || g_commandOutput >= 0) {
    const int commandError = finishCommand();  // after the close: the command sees the end
    if (error == 0 || commandError == ECANCELED) error = commandError;
  }
  g_pending.clear();
  return g_abandoned ? ECANCELED : error;
}

bool printerIsOpen() { return g_captured || g_fd >= 0; }

bool printerAbandoned() { return g_abandoned; }

std::string lastPrinterError() { return g_commandError; }

std::string withPrinterError(std::string_view message, std::size_t width) {
  std::string text(message);
  if (g_commandError.empty()) return text.substr(0, width);
  text += ' ';
  // A line too long keeps its end, where the shell and most commands say what went wrong.
  if (text.size() + g_commandError.size() <= width) return text + g_commandError;
  const std::size_t room = width > text.size() + 3 ? width - text.size() - 3 : 0;
  return text + "..." + g_commandError.substr(g_commandError.size() - room);
}

void capturePrinterOutput(std::string* sink) { g_sink = sink; }

bool printerReady(bool* openedHere) {
  bool opened = false;
  if (!printerIsOpen()) {
    if (openPrinter() != 0) return false;
    opened = true;
  }
  if (openedHere != nullptr) *openedHere = opened;
  const bool ok = printerWrite("\r\n") && printerFlush();
  if (!ok && opened) {
    closePrinter();
    if (openedHere != nullptr) *openedHere = false;
  }
  return ok;
}

}  // namespace vexa::platform
