// How many processors this process may run on: the default number of problems a run without
// the screen works on at once.
#pragma once

namespace vexa::platform {

// The processors of the process's affinity mask (what taskset, a container's cpuset or a
// batch system's allocation leaves it); the machine's count when the mask cannot be read; at
// least 1.
int usableProcessors();

}  // namespace vexa::platform
