// Registering the display families linked into the programs.
#include "platform/display_drivers.h"

namespace vexa::platform::graphics {

namespace {

// In the order they are registered.
constexpr const DisplayDriver* kLinkedDrivers[] = {
    &cgaDriver, &egaVgaDriver, &hercDriver, &attDriver, &pc3270Driver,
};

}  // namespace

bool registerLinkedDrivers(std::string& failure) {
  for (const DisplayDriver* driver : kLinkedDrivers) {
    const int result = registerDriver(*driver);
    if (result < 0) {
      failure = std::string(driver->name) + ": " + graphErrorMsg(result);
      return false;
    }
  }
  return true;
}

}  // namespace vexa::platform::graphics
