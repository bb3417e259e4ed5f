// The registered groups in a fixed table of atomics, which a signal handler can read at any
// moment.
#include "platform/child_groups.h"

#include <signal.h>

#include <atomic>

namespace vexa::platform {

namespace {

// A command from a help link and a printer command can run at once (printing from the help
// while a report prints); a few more slots cost nothing.
std::atomic<pid_t> g_groups[4];

static_assert(std::atomic<pid_t>::is_always_lock_free, "read from signal handlers");

}  // namespace

void addChildGroup(pid_t pgid) {
  for (auto& slot : g_groups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, pgid)) return;
  }
}

void removeChildGroup(pid_t pgid) {
  for (auto& slot : g_groups) {
    pid_t mine = pgid;
    if (slot.compare_exchange_strong(mine, 0)) return;
  }
}

void signalChildGroups(int sig) {
  for (const auto& slot : g_groups) {
    const pid_t pgid = slot.load();
    if (pgid <= 0) continue;
    ::kill(-pgid, sig);
    ::kill(-pgid, SIGCONT);
  }
}

}  // namespace vexa::platform
