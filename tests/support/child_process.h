// Running part of a test in a child process: for faults that change the process for good (a
// file size limit, giving up root), so that the test run itself stays as it was.
#pragma once

#include <functional>

namespace vexa::testing {

// Runs body in a forked child and returns true when it returned true. With asNobody, a child of
// a root process first becomes the unprivileged user "nobody", for whom file permissions count.
bool passesInChild(const std::function<bool()>& body, bool asNobody = false);

// True when some process of the process group pgid still runs (zombies that wait to be
// reaped by whoever adopted them do not count).
bool groupRuns(int pgid);
// The same for the one process pid.
bool processRuns(int pid);

// True when the child of passesInChild will be bound by file permissions (not root, or root
// able to become nobody).
bool permissionsCanBeTested();

}  // namespace vexa::testing
