// The one way the graph code reads the keyboard: a poll for a waiting key, used by the cancel
// checks while drawing and printing. Start-up connects it to the console; tests script it.
#pragma once

#include <functional>
#include <optional>

#include "platform/keys.h"

namespace vexa::plot {

// Returns the key that was waiting, read, or nothing when none is waiting. Never blocks.
using KeyPoll = std::function<std::optional<platform::Key>()>;

void setKeyPoll(KeyPoll poll);
// The waiting key as the installed poll returns it; nothing without a poll.
std::optional<platform::Key> pollKey();

}  // namespace vexa::plot
