// The child process of a command: fork, the signal set-up on both sides, exec of the shell with
// its failure reported back through a close-on-exec pipe, and the wait.
#include "platform/command_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/child_groups.h"

namespace vexa::platform {

namespace {

std::string g_shell = "/bin/sh";

// errno values of a failed start and the DOS-style code each is reported as.
constexpr struct {
  int err;
  int code;
} kStartErrors[] = {
    {ENOENT, start_error::kFileNotFound},     {ENOTDIR, start_error::kPathNotFound},
    {ELOOP, start_error::kPathNotFound},      {ENAMETOOLONG, start_error::kPathNotFound},
    {EMFILE, start_error::kTooManyOpenFiles}, {ENFILE, start_error::kTooManyOpenFiles},
    {EACCES, start_error::kAccessDenied},     {EPERM, start_error::kAccessDenied},
    {ETXTBSY, start_error::kAccessDenied},    {ENOMEM, start_error::kNotEnoughMemory},
    {EAGAIN, start_error::kNotEnoughMemory},  {E2BIG, start_error::kInvalidEnvironment},
    {ENOEXEC, start_error::kInvalidFormat},   {ELIBBAD, start_error::kInvalidFormat},
};

// SIGINT and SIGQUIT ignored for the lifetime of the object, then put back as they were: the
// terminal sends them to the whole foreground group, and only the command should stop.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The descriptors a child needs: the error pipe, and for a captured command its input and
// output. Returns 0, or the errno of the descriptor that could not be made.
struct ChildPipes {
  Fd errorRead, errorWrite;
  Fd outputRead, outputWrite;
  Fd nullInput;

  int open(CommandIo io) {
    int error[2];
    if (::pipe2(error, O_CLOEXEC) != 0) return errno;
    errorRead.fd = error[0];
    errorWrite.fd = error[1];
    if (io != CommandIo::Capture) return 0;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return errno;
    outputRead.fd = output[0];
    outputWrite.fd = output[1];
    nullInput.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return nullInput.fd < 0 ? errno : 0;
  }
};

// SIGTTOU held off for the lifetime of the object: a process outside the terminal's foreground
// group may then still hand the terminal on.
class HoldTtou {
 public:
  HoldTtou() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old_);
  }
  ~HoldTtou() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HoldTtou(const HoldTtou&) = delete;
  HoldTtou& operator=(const HoldTtou&) = delete;

 private:
  sigset_t old_;
};

// The terminal a command gets as a shell gives it, when this program has it: standard input,
// with this program's group in the foreground. -1 otherwise.
int terminalToHandOver(CommandIo io) {
  if (io != CommandIo::Terminal || !::isatty(STDIN_FILENO)) return -1;
  return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() ? STDIN_FILENO : -1;
}

// The child's side between fork and exec: only async-signal-safe calls. The command leads a
// process group of its own, in the terminal's foreground when it gets the terminal, so that ^C
// and ^Z reach it alone and the group can be ended as a whole. Reports a failed exec through the
// error pipe and ends.
[[noreturn]] void startShell(char* const argv[], const ChildPipes& pipes, int terminal) {
  ::setpgid(0, 0);
  if (terminal >= 0) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::tcsetpgrp(terminal, ::getpid());
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaction(sig, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (pipes.outputWrite.fd >= 0) {
    ::dup2(pipes.nullInput.fd, STDIN_FILENO);
    ::dup2(pipes.outputWrite.fd, STDOUT_FILENO);
    ::dup2(pipes.outputWrite.fd, STDERR_FILENO);
  }
  ::execv(argv[0], argv);
  const int err = errno;
  [[maybe_unused]] const ssize_t sent = ::write(pipes.errorWrite.fd, &err, sizeof err);
  ::_exit(127);
}

// The errno the child sent before its exec failed, or 0 once the pipe closed on a good exec.
int readStartFailure(int fd) {
  int err = 0;
  ssize_t n;
  do {
    n = ::read(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// Reads fd to its end, keeping at most kMaxCapturedOutput bytes in output.
void collectOutput(int fd, std::string& output) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const std::size_t room = kMaxCapturedOutput - std::min(output.size(), kMaxCapturedOutput);
    output.append(chunk, std::min(room, static_cast<std::size_t>(n)));
  }
}

// Waits for the command to end. A command that stops (^Z) stops this program as well, as a shell's
// job: the terminal comes back to this program's group first, and once both are continued the
// command has it again.
int waitForExit(pid_t pid, int terminal) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return 128;
    }
    if (!WIFSTOPPED(status)) break;
    if (terminal >= 0) {
      {
        const HoldTtou held;
        ::tcsetpgrp(terminal, ::getpgrp());
      }
      ::raise(SIGTSTP);  // here until continued (at once when job control is off)
      const HoldTtou held;
      ::tcsetpgrp(terminal, pid);
    }
    ::kill(-pid, SIGCONT);  // without the terminal there is no one to continue it but us
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

}  // namespace

const std::string& commandShell() { return g_shell; }

void setCommandShell(std::string path) { g_shell = std::move(path); }

int startErrorCode(int err) {
  if (err == 0) return 0;
  for (const auto& entry : kStartErrors)
    if (entry.err == err) return entry.code;
  return start_error::kGeneralFailure;
}

CommandStatus runShellCommand(std::string_view command, CommandIo io, std::string& output) {
  // Everything the child needs is made before the fork: it may not allocate.
  std::string shell = g_shell;
  std::string option = "-c";
  std::string text(command);
  char* const argv[] = {shell.data(), option.data(), text.data(), nullptr};

  ChildPipes pipes;
  if (const int err = pipes.open(io); err != 0) return {startErrorCode(err), 0};

  IgnoreInterrupts ignore;
  const int terminal = terminalToHandOver(io);
  const pid_t pid = ::fork();
  if (pid < 0) return {startErrorCode(errno), 0};
  if (pid == 0) startShell(argv, pipes, terminal);
  // Done on both sides, so that neither depends on which runs first. When the child has taken
  // the terminal already, this program is outside the foreground: SIGTTOU held off, or it
  // would stop as a background job.
  ::setpgid(pid, pid);
  if (terminal >= 0) {
    const HoldTtou held;
    ::tcsetpgrp(terminal, pid);
  }
  addChildGroup(pid);

  pipes.errorWrite.reset();
  pipes.outputWrite.reset();
  pipes.nullInput.reset();
  const int failure = readStartFailure(pipes.errorRead.fd);
  if (io == CommandIo::Capture) collectOutput(pipes.outputRead.fd, output);
  const int exitCode = waitForExit(pid, terminal);
  removeChildGroup(pid);
  if (terminal >= 0) {
    const HoldTtou held;  // the terminal back to this program, from outside the foreground
    ::tcsetpgrp(terminal, ::getpgrp());
  }
  if (failure != 0) return {startErrorCode(failure), 0};
  return {0, exitCode};
}

std::string systemNameAndRelease() {
  utsname names{};
  if (::uname(&names) != 0) return "Linux";
  return std::string(names.sysname) + " " + names.release;
}

}  // namespace vexa::platform
