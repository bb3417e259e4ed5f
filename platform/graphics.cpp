// Driver registry and error messages of the graphics kernel.
#include "platform/graphics.h"

#include <array>

namespace vexa::platform::graphics {
namespace {

std::array<const DisplayDriver*, MAX_DRIVERS> g_drivers{};
int g_driverCount = 0;
int g_lastResult = grOk;

bool wellFormed(const DisplayDriver& d) {
  return d.name != nullptr && d.name[0] != '\0' && d.width > 0 && d.height > 0 &&
         d.maxColour >= 1 && d.xAspect > 0 && d.yAspect > 0;
}

}  // namespace

int registerDriver(const DisplayDriver& driver) {
  if (!wellFormed(driver)) return g_lastResult = grInvalidDriver;
  for (int i = 0; i < g_driverCount; ++i)
    if (g_drivers[i] == &driver) return i;  // registering twice is harmless
  if (g_driverCount == MAX_DRIVERS) return g_lastResult = grTooManyDrivers;
  g_drivers[g_driverCount] = &driver;
  g_lastResult = grOk;
  return g_driverCount++;
}

int graphResult() {
  int r = g_lastResult;
  g_lastResult = grOk;
  return r;
}

std::string graphErrorMsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grTooManyDrivers: return "Too many device drivers registered";
    default: return "Graphics error (" + std::to_string(code) + ")";
  }
}

int registeredDriverCount() { return g_driverCount; }

const DisplayDriver* registeredDriver(int number) {
  return number >= 0 && number < g_driverCount ? g_drivers[number] : nullptr;
}

void clearDriverRegistry() {
  g_drivers = {};
  g_driverCount = 0;
  g_lastResult = grOk;
}

}  // namespace vexa::platform::graphics
