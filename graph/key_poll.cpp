// The keyboard poll of the graph code.
#include "graph/key_poll.h"

namespace vexa::graph {
namespace {

KeyPoll g_poll;

}  // namespace

void setKeyPoll(KeyPoll poll) { g_poll = std::move(poll); }

int pollKey() { return g_poll ? g_poll() : -1; }

}  // namespace vexa::graph
