// The graphics kernel: display drivers are registered at start-up and draw into an in-memory
// framebuffer that the terminal shows. This part holds the driver registry and error reporting.
#pragma once

#include <string>

namespace vexa::platform::graphics {

// Result codes of kernel operations (0 = success, negative = failure).
enum GraphError : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grTooManyDrivers = -12,
};

// A display family the kernel can drive: its name, the resolution of its graphics mode, the
// highest colour number and the aspect ratio of its pixels (xAspect / yAspect = width / height of
// one pixel, on a 4:3 monitor).
struct DisplayDriver {
  const char* name;
  int width;
  int height;
  int maxColour;
  int xAspect;
  int yAspect;
};

constexpr int MAX_DRIVERS = 10;

// Adds a driver to the registry. Returns its number (>= 0), or a negative GraphError when the
// driver is malformed or the registry is full; the code is also kept for graphResult.
int registerDriver(const DisplayDriver& driver);
// The result of the last operation; reading it resets it to grOk.
int graphResult();
// The kernel's message for a result code.
std::string graphErrorMsg(int code);
// Registered drivers, in order of registration.
int registeredDriverCount();
const DisplayDriver* registeredDriver(int number);
// Empties the registry (start-up of a new run, tests).
void clearDriverRegistry();

}  // namespace vexa::platform::graphics
