// The graphics kernel set up for graph tests that draw on the screen device.
#pragma once

#include <cstdlib>

#include "platform/display_drivers.h"
#include "platform/graphics.h"

namespace vexa::plot {

// The kernel with the VGA display alone, showing its pictures nowhere.
inline void useVgaOnly() {
  platform::graphics::clearDriverRegistry();
  platform::graphics::registerDriver(platform::graphics::egaVgaDriver);
  platform::graphics::setDisplayOutput({});
  ::unsetenv("VEXA_DISPLAY");
}

}  // namespace vexa::plot
