// Forked children for tests.
#include "tests/support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexa::testing {

namespace {

// Runs a predicate in a forked child and carries its bool back as the exit status, so whatever the
// body does to its process ends with that process.
constexpr uid_t kNobody = 65534;

}  // namespace

bool passesInChild(const std::function<bool()>& body, bool asNobody) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (asNobody && ::geteuid() == 0) {
      const gid_t none[] = {kNobody};
      // Groups and gid change first: once setuid has given up root, the process may no longer
      // change them. Exit status 2 reads as false in the parent.
      if (::setgroups(1, none) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    }
    ::_exit(body() ? 0 : 1);  // no test framework teardown in the child
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  // A child killed by a signal has no exit status and counts as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool permissionsCanBeTested() {
  return ::geteuid() != 0 || passesInChild([] { return ::geteuid() == kNobody; }, true);
}

}  // namespace vexa::testing
