// The console on a scripted headless device.
#include "tests/support/scripted_console.h"

#include <memory>

#include "screen/console.h"
#include "tests/support/key_script.h"

namespace vexa::testing {

platform::HeadlessDevice& attachScript(std::string_view script, int colours) {
  return attachKeys(keys(script), colours);
}

platform::HeadlessDevice& attachKeys(const std::vector<platform::Key>& keys, int colours) {
  // Static, so the device outlives this call and the returned reference stays usable. The next
  // call destroys it, which leaves references from earlier calls dangling.
  static std::unique_ptr<platform::HeadlessDevice> device;
  device = std::make_unique<platform::HeadlessDevice>(keys, colours);
  screen::monochrome = false;
  screen::attachDevice(*device);
  return *device;
}

}  // namespace vexa::testing
