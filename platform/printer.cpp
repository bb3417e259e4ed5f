// The printer byte stream over a file, a device or a pipe into a command.
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace vexa::platform {
namespace {

std::FILE* g_stream = nullptr;
bool g_captured = false;
bool g_writeFailed = false;
int g_writeError = 0;
std::string* g_sink = nullptr;

// The running printer command: its process and the file that takes what it writes.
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
  g_stream = ::fdopen(pipeFds[1], "w");
  if (g_stream == nullptr) {
    const int e = errorOr(EIO);
    ::close(pipeFds[1]);
    return e;
  }
  return 0;
}

// Waits for the command to end; a status other than 0 (or an end by a signal) is a failure,
// and then its last line of output is kept for lastPrinterError.
int finishCommand() {
  int error = 0;
  if (g_command > 0) {
    int status = 0;
    pid_t done = -1;
    do {
      done = ::waitpid(g_command, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) error = EIO;
  }
  if (error != 0 && g_commandOutput >= 0) g_commandError = lastLineOf(g_commandOutput);
  if (g_commandOutput >= 0) ::close(g_commandOutput);
  g_command = -1;
  g_commandOutput = -1;
  return error;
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
  g_stream = std::fopen(target.c_str(), "ab");
  if (g_stream == nullptr) return errorOr(EIO);
  return 0;
}

bool printerWrite(std::string_view bytes) {
  if (g_captured) {
    g_sink->append(bytes);
    return true;
  }
  if (g_stream == nullptr) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), g_stream) != bytes.size()) {
    if (!g_writeFailed) g_writeError = errorOr(EIO);
    g_writeFailed = true;
    return false;
  }
  return true;
}

bool printerFlush() {
  if (g_captured) return true;
  if (g_stream == nullptr) return false;
  if (std::fflush(g_stream) != 0) {
    if (!g_writeFailed) g_writeError = errorOr(EIO);
    g_writeFailed = true;
  }
  return !g_writeFailed;
}

int closePrinter() {
  if (g_captured) {
    g_captured = false;
    return 0;
  }
  if (g_stream == nullptr) return 0;
  int error = g_writeFailed ? g_writeError : 0;
  if (std::fflush(g_stream) != 0 && error == 0) error = errorOr(EIO);
  if (std::fclose(g_stream) != 0 && error == 0) error = errorOr(EIO);
  g_stream = nullptr;
  if (g_command > 0 || g_commandOutput >= 0) {
    const int commandError = finishCommand();  // after the close: the command sees the end
    if (error == 0) error = commandError;
  }
  return error;
}

bool printerIsOpen() { return g_captured || g_stream != nullptr; }

std::string lastPrinterError() { return g_commandError; }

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
