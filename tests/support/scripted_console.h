// Connecting the console to a headless device that plays a key script (see key_script.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/headless_device.h"

namespace vexa::testing {

// Attaches a new headless device with the keys of script and `colours` colours to the console,
// with the monochrome flag off. The device lives until the next call.
platform::HeadlessDevice& attachScript(std::string_view script, int colours = 16);
// The same with the keys themselves.
platform::HeadlessDevice& attachKeys(const std::vector<platform::Key>& keys, int colours = 16);

}  // namespace vexa::testing
