// The one way the graph code reads the keyboard: a poll for a waiting key, used by the cancel
// checks while drawing and printing. Start-up connects it to the console; tests script it.
#pragma once

#include <functional>

#include "platform/keys.h"

namespace vexa::plot {

// Returns the key that was waiting (its character; an extended key as 0, its scan code
// dropped), or -1 when none is waiting. Never blocks.
using KeyPoll = std::function<int()>;

void setKeyPoll(KeyPoll poll);
// The waiting key as the installed poll returns it; -1 without a poll.
int pollKey();

constexpr int kEscKey = platform::key::Esc;

}  // namespace vexa::plot
