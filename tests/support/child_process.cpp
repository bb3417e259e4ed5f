// Forked children for tests.
#include "tests/support/child_process.h"

#include <dirent.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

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

namespace {

// The state letter and the process group of process `name` in /proc; false when it has gone.
bool processState(const std::string& name, char& state, int& group) {
  std::ifstream stat("/proc/" + name + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // pid (comm) state ppid pgrp ...: the name may hold blanks, so read after its ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  int parent = 0;
  return static_cast<bool>(fields >> state >> parent >> group);
}

}  // namespace

bool groupRuns(int pgid) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return ::kill(-pgid, 0) == 0;
  bool runs = false;
  while (const dirent* entry = ::readdir(proc)) {
    char state = 0;
    int group = 0;
    if (processState(entry->d_name, state, group) && group == pgid && state != 'Z') runs = true;
  }
  ::closedir(proc);
  return runs;
}

bool processRuns(int pid) {
  char state = 0;
  int group = 0;
  return processState(std::to_string(pid), state, group) && state != 'Z';
}

bool permissionsCanBeTested() {
  return ::geteuid() != 0 || passesInChild([] { return ::geteuid() == kNobody; }, true);
}

}  // namespace vexa::testing
