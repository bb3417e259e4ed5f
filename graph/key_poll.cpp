// The keyboard poll of the graph code.
#include "graph/key_poll.h"

namespace vexa::graph {
namespace {

KeyPoll g_poll;

}  // namespace

void setKeyPoll(KeyPoll poll) { g_poll = std::move(poll); }

std::optional<platform::Key> pollKey() {
  if (!g_poll) return std::nullopt;
  return g_poll();
}

}  // namespace vexa::graph
