// Runs the real vexa start-up and command loop on the headless device with a key script.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_device.h"

namespace vexa::testing {

struct VexaRun {
  int exitCode = -1;                // -1 when the keys ran out before the program ended
  platform::ScreenBuffer screen{};  // what the device showed last when the run stopped
  std::vector<std::int64_t> beeps;  // virtual-clock time of every beep
  platform::Framebuffer picture;    // the last graphics picture the device showed
};

struct RunOptions {
  std::vector<std::string> args;  // command-line arguments
  int colours = 16;               // colours of the headless display (< 8 counts as monochrome)
  // Runs once the records have their start values, before the main screen is drawn: the place
  // to put a function, constants or data into the problem.
  std::function<void()> setup;
};

// Options that differ from the defaults only in their setup.
RunOptions withSetup(std::function<void()> setup);

// Starts vexa with the options and feeds it the keys of script (see key_script.h). The problem
// and the other global records stay as the run left them, for the test to inspect.
VexaRun runVexa(std::string_view script, const RunOptions& options = {});
// The same with the keys themselves (for keys no script names, such as decoded bytes).
VexaRun runVexa(const std::vector<platform::Key>& keys, const RunOptions& options = {});

}  // namespace vexa::testing
