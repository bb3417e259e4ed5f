// vexa's start-up: the records reset, the devices connected, then the main screen's command loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace vexa::app {

// Runs vexa on device with the command-line arguments (without the program name): start-up,
// then the command loop until the confirmed quit. Returns the exit code: 0 after quit, 1 when a
// display driver cannot be registered. afterReset, when given, runs once the records have
// their start values and before the main screen is drawn (tests place a problem there).
int runVexa(const std::vector<std::string>& args, platform::Device& device,
            const std::function<void()>& afterReset = {});

// A message for the standard error stream once the terminal is restored (empty when none).
const std::string& exitMessage();
void setExitMessage(const std::string& message);

}  // namespace vexa::app
