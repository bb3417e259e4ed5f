// The free-memory figure behind the programs' memory checks.
#include "platform/memory.h"

namespace vexa::platform {

namespace {

// What freeMemory reports without a limit: more than any buffer of the programs needs.
constexpr std::size_t kPlenty = std::size_t{1} << 30;

std::optional<std::size_t> g_limit;

}  // namespace

std::size_t freeMemory() { return g_limit.value_or(kPlenty); }

void setFreeMemoryLimit(std::optional<std::size_t> bytes) { g_limit = bytes; }

}  // namespace vexa::platform
