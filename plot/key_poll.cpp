// The keyboard poll of the graph code.
#include "plot/key_poll.h"

namespace vexa::plot {
namespace {

KeyPoll g_poll;

}  // namespace

void setKeyPoll(KeyPoll poll) { g_poll = std::move(poll); }

int pollKey() { return g_poll ? g_poll() : -1; }

}  // namespace vexa::plot
