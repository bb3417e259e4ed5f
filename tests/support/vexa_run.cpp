// The harness that runs vexa on the headless device.
#include "tests/support/vexa_run.h"

#include <utility>

#include "app/startup.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/scripted_console.h"

namespace vexa::testing {

RunOptions withSetup(std::function<void()> setup) {
  RunOptions options;
  options.setup = std::move(setup);
  return options;
}

VexaRun runVexa(std::string_view script, const RunOptions& options) {
  return runVexa(keys(script), options);
}

VexaRun runVexa(const std::vector<platform::Key>& keys, const RunOptions& options) {
  platform::HeadlessDevice& device = attachKeys(keys, options.colours);
  VexaRun run;
  try {
    run.exitCode = app::runVexa(options.args, device, options.setup);
  } catch (const platform::ScriptEnded&) {
    run.exitCode = -1;
  }
  // What the user saw, not the console's buffer: a missing present shows up in every test.
  run.screen = device.shown();
  run.beeps = device.beeps();
  run.picture = device.picture();
  return run;
}

}  // namespace vexa::testing
