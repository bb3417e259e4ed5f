// Free memory as the program sees it: the size of the largest block it could still take. The
// screen saves and the help system check it before they take their buffers.
#pragma once

#include <cstddef>
#include <optional>

namespace vexa::platform {

// Bytes the program may still take. A Linux process has plenty, so this is a large figure
// unless a limit has been set.
std::size_t freeMemory();

// Makes freeMemory report bytes (tests use it to reach the out-of-memory paths); nullopt goes
// back to "plenty".
void setFreeMemoryLimit(std::optional<std::size_t> bytes);

}  // namespace vexa::platform
