// The keyboard poll of the graph code.
#include "plot/key_poll.h"

namespace vexa::plot {
namespace {

KeyPoll g_poll;

}  // namespace

void setKeyPoll(KeyPoll poll) { g_poll = std::move(poll); }

std::optional<platform::Key> pollKey() {
  if (!g_poll) return std::nullopt;
  return g_poll();
}

}  // namespace vexa::plot
