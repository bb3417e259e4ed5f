// Waiting on an output that does not take its bytes: a printer command that never reads or never
// ends, a FIFO without a reader, a printer device off line. Every such wait goes through here,
// so that none lasts for ever: after a short quiet spell the wait asks the hook installed by the
// part of the program that writes (a question on the screen, a deadline without one) whether to
// go on, and gives the output up when it says so.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace vexa::platform {

// A wait first goes on this long on its own: most outputs catch up by then.
constexpr int kQuietWaitMs = 500;
// Then the hook is asked about this often.
constexpr int kWaitStepMs = 20;

// Asked while an output keeps the program waiting, with the milliseconds waited so far; true
// gives the output up. It may take a moment of its own (a key wait with a timeout).
using OutputWaitHook = std::function<bool(int waitedMs)>;

// Installs hook for the lifetime of the object and puts the one before back afterwards. Without
// any hook a wait goes on until the output moves.
class OutputWaitScope {
 public:
  explicit OutputWaitScope(OutputWaitHook hook);
  ~OutputWaitScope();
  OutputWaitScope(const OutputWaitScope&) = delete;
  OutputWaitScope& operator=(const OutputWaitScope&) = delete;

 private:
  OutputWaitHook previous_;
};

// Writes all of bytes to fd, which should be non-blocking, waiting while it is full. False on an
// error (errno tells) or when the hook gave up (errno is ECANCELED).
bool writeWaiting(int fd, std::string_view bytes);

// Opens a FIFO or a device for writing without blocking (O_NONBLOCK stays set): a FIFO without a
// reader is tried again while the wait goes on. Returns the descriptor, or -1 with errno set
// (ECANCELED when the hook gave up).
int openStreamWaiting(const std::string& path, int flags);

// Waits for the child process pid to end and reaps it; false when the hook gave up first (the
// child is then still running and not reaped).
bool waitForChild(pid_t pid, int& status);

// Ends the process group a child leads (SIGTERM, then SIGKILL when it has not ended within a
// second) and reaps the child.
void endChildGroup(pid_t pid);

}  // namespace vexa::platform
