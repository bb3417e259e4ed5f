// The harness that runs vexa on the headless device.
#include "tests/support/vexa_run.h"

#include <memory>

#include "app/startup.h"
#include "screen/console.h"
#include "tests/support/key_script.h"

namespace vexa::testing {

VexaRun runVexa(std::string_view script, const RunOptions& options) {
  // The device stays alive after the run, since the console still points at it.
  static std::unique_ptr<platform::HeadlessDevice> device;
  device = std::make_unique<platform::HeadlessDevice>(keys(script), options.colours);
  VexaRun run;
  try {
    run.exitCode = app::runVexa(options.args, *device);
  } catch (const platform::ScriptEnded&) {
    run.exitCode = -1;
  }
  run.screen = ui::screen();
  run.beeps = device->beeps();
  return run;
}

}  // namespace vexa::testing
