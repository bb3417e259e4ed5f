// Running a command through the system's shell, as command links and the command prompt do:
// the child process, its signals and its status, and the host's system name and release that the
// prompt shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexa::platform {

// The shell every command runs in: "/bin/sh", unless a test has named another file.
const std::string& commandShell();
void setCommandShell(std::string path);

// DOS-style codes of a command that could not be started, as the programs report them.
namespace start_error {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidEnvironment = 10;
constexpr int kInvalidFormat = 11;
constexpr int kGeneralFailure = 31;
}  // namespace start_error

// The DOS-style code for a start that failed with the errno value err (0 for 0).
int startErrorCode(int err);

struct CommandStatus {
  int startError = 0;  // DOS-style code when the shell could not be started, else 0
  int exitCode = 0;    // the shell's exit status; 128 + n when signal n ended it
};

// Where a command's standard streams go.
enum class CommandIo {
  Terminal,  // the program's own: the command has the terminal
  Capture,   // input from /dev/null; output and errors collected together
};

// Most bytes a captured command's output keeps; what follows is read and dropped.
constexpr std::size_t kMaxCapturedOutput = 64 * 1024;

// Runs `commandShell() -c command` and waits for it to end. Meanwhile this process ignores
// SIGINT and SIGQUIT, so that ^C stops the command and not the program; the command starts with
// the default action for SIGINT, SIGQUIT and SIGPIPE and no signal blocked. With Capture the
// output is put into `output` (otherwise it is left alone).
CommandStatus runShellCommand(std::string_view command, CommandIo io, std::string& output);

// The operating system's name and release, as "Linux 6.1.0-18-amd64".
std::string systemNameAndRelease();

}  // namespace vexa::platform
