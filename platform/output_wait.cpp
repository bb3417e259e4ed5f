// Waits on outputs with poll() and a steady clock, asking the installed hook once the quiet
// spell is over.
#include "platform/output_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vexa::platform {

namespace {

OutputWaitHook g_hook;

std::int64_t steadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One wait, timed from its start or from the last time the output moved.
class Wait {
 public:
  // True while the wait goes on: the hook, once the quiet spell is over, did not give up.
  bool goOn() {
    const int waited = static_cast<int>(steadyMs() - start_);
    if (waited < kQuietWaitMs || !g_hook) return true;
    return !g_hook(waited);
  }
  void moved() { start_ = steadyMs(); }

 private:
  std::int64_t start_ = steadyMs();
};

// Sleeps one step, or less when fd becomes ready for events first.
void pollStep(int fd, short events) {
  pollfd p{fd, events, 0};
  ::poll(&p, fd >= 0 ? 1 : 0, kWaitStepMs);
}

}  // namespace

OutputWaitScope::OutputWaitScope(OutputWaitHook hook) : previous_(std::move(g_hook)) {
  g_hook = std::move(hook);
}

OutputWaitScope::~OutputWaitScope() { g_hook = std::move(previous_); }

bool writeWaiting(int fd, std::string_view bytes) {
  Wait wait;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      wait.moved();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    if (!wait.goOn()) {
      errno = ECANCELED;
      return false;
    }
    pollStep(fd, POLLOUT);
  }
  return true;
}

int openStreamWaiting(const std::string& path, int flags) {
  Wait wait;
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (errno != ENXIO) return -1;  // ENXIO: a FIFO nobody reads yet
    if (!wait.goOn()) {
      errno = ECANCELED;
      return -1;
    }
    pollStep(-1, 0);
  }
}

bool waitForChild(pid_t pid, int& status) {
  Wait wait;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) {
      status = 0;
      return true;  // not our child any more: nothing to wait for
    }
    if (!wait.goOn()) return false;
    pollStep(-1, 0);
  }
}

void endChildGroup(pid_t pid) {
  ::kill(-pid, SIGTERM);
  ::kill(-pid, SIGCONT);  // a stopped group would never see the SIGTERM
  // The leader is left unreaped until the whole group has had SIGKILL, so that its number
  // cannot name another group meanwhile.
  for (int waited = 0; waited < 1000; waited += kWaitStepMs) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
        errno != EINTR)
      break;
    if (info.si_pid == pid) break;
    pollStep(-1, 0);
  }
  ::kill(-pid, SIGKILL);  // what is left of the group, and whatever the leader left behind
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace vexa::platform
