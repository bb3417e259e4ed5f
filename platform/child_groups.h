// The process groups of the commands the program runs (a command from a help link, the printer
// command), so that they end with the program: a signal that ends the program ends them too,
// and nothing a command started goes on writing to the terminal afterwards.
#pragma once

#include <sys/types.h>

namespace vexa::platform {

// Registers the group pgid while its command runs, and forgets it when the command has ended.
void addChildGroup(pid_t pgid);
void removeChildGroup(pid_t pgid);

// Sends sig, then SIGCONT (so that a stopped group sees it), to every registered group.
// Async-signal-safe: for the handlers of the signals that end the program.
void signalChildGroups(int sig);

}  // namespace vexa::platform
