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

// Registers the display drivers linked into the program, in their order. False at the first
// that fails, with its display name, ": " and the graphics kernel's message in failure.
bool registerLinkedDrivers(std::string& failure);

// The plot engine's start: the built-in page, the printer description file "printer.grf" of
// the current directory (a missing file keeps the built-in values) and the graph defaults,
// which take the page size.
void initPlotEngine();

// A message for the standard error stream once the terminal is restored (empty when none).
const std::string& exitMessage();
void setExitMessage(const std::string& message);

}  // namespace vexa::app
