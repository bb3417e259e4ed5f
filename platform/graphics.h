// The graphics kernel: display drivers are registered at start-up; graphics opened on the
// detected display draw into an in-memory framebuffer that a display output (the terminal, the
// headless device of the tests) shows in place of the text screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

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

// One graphics mode of a display family: its name, resolution, highest colour number and the
// aspect ratio of its pixels (xAspect / yAspect = width / height of one pixel, on a 4:3 monitor).
struct GraphicsMode {
  const char* name;
  int width;
  int height;
  int maxColour;
  int xAspect;
  int yAspect;
};

constexpr int kMaxModes = 2;

// A display family the kernel can drive: its name and its modes (the first is the default).
struct DisplayDriver {
  const char* name;
  GraphicsMode modes[kMaxModes];
  int modeCount;
};

constexpr int kMaxDrivers = 10;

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

// ---- Opening and closing ----

// What shows the picture: show gets the framebuffer whenever it is handed over, end is called
// when graphics close. Either may be empty. Start-up connects them to the console's device.
struct DisplayOutput {
  std::function<void(const Framebuffer&)> show;
  std::function<void()> end;
};
void setDisplayOutput(DisplayOutput output);

// Opens graphics on the detected display: the one VEXA_DISPLAY names (CGA, MCGA, EGA, VGA, Herc,
// ATT, PC3270, in any case), else VGA. Returns grOk, or grNotDetected for a name the kernel does
// not know, grFileNotFound when the display's driver is not registered (the result is also kept
// for graphResult). On success the screen is cleared to colour 0 with the mode's default palette,
// the drawing colour is the highest colour, the viewport is the whole screen with clipping on,
// and the picture is handed to the display output.
int openGraph();
// The display openGraph opens from now on, by a name VEXA_DISPLAY takes, in place of the
// variable; empty gives the choice back to VEXA_DISPLAY.
void chooseDisplay(std::string_view name);
// Closes graphics (nothing happens when they are not open) and tells the display output.
void closeGraph();
bool graphOpen();
// The driver in use (nullptr while closed).
const DisplayDriver* currentDriver();

// ---- Properties of the open mode (0 while closed) ----
int getMaxX();
int getMaxY();
void getAspectRatio(int& xAspect, int& yAspect);
int getMaxColour();

// ---- Colours ----
// Drawing colour used by putPixel callers and the dotted rectangle; out-of-range values are
// refused with grError.
void setColour(int colour);
int getColour();
// Background colour: palette entry 0 takes the colour of palette entry `colour` (16-colour
// modes); the picture is handed over at once.
void setBkColour(int colour);
int getBkColour();
// Palette entry index (0..maxColour) shows EGA colour number value (0..63: bits 0-2 are blue,
// green, red at two thirds, bits 3-5 the same at one third). Two-colour modes have no palette
// (grError). The picture is handed over at once.
void setPalette(int index, int value);

// ---- Drawing ----
// Viewport in screen pixels (inclusive corners); with clip on, drawing outside it is dropped.
// Whatever the clip, nothing is drawn outside the screen. A viewport outside the screen is
// refused with grError.
void setViewport(int left, int top, int right, int bottom, bool clip);
// Sets one pixel, at viewport coordinates, to colour.
void putPixel(int x, int y, int colour);
int getPixel(int x, int y);
// The outline of a rectangle (viewport coordinates, inclusive) in the drawing colour, dotted:
// two pixels on, two off, each side's pattern starting at its first corner (clockwise from the
// top left).
void dottedRectangle(int left, int top, int right, int bottom);

// ---- The lines of the picture ----
// The plot engine keeps the graph it draws as lines beside the pixels (framebuffer().page,
// emptied by openGraph). setLinePage gives the page: width x height inches at xDpi x yDpi
// pixels to the inch, its top left corner at the viewport's origin; the lines already kept stay.
void setLinePage(double width, double height, double xDpi, double yDpi);
// Keeps a line of the page (inches from its top left corner, drawn with a pen of penWidth x
// penHeight inches) in the drawing colour.
void recordLine(double x1, double y1, double x2, double y2, double penWidth, double penHeight);

// ---- The picture ----
// Hands the picture to the display output when something was drawn since it was last handed
// over; the program calls it before it waits for a key with a graph on the display.
void showGraph();
const Framebuffer& framebuffer();

}  // namespace vexa::platform::graphics
