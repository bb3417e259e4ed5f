// The graphics kernel: driver registry, error messages, opening on the detected display, and
// the drawing operations on its framebuffer.
#include "platform/graphics.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vexa::platform::graphics {
namespace {

// Keeps a registry of display drivers and one open graphics state, and draws into a framebuffer in
// memory. Drivers must be registered before openGraph, which looks up a display name, finds its
// driver and sets up the shared kernel state that the drawing calls work on. Drawing only changes
// pixels and marks the picture as changed; it reaches the display output when showGraph runs,
// while opening and colour changes hand it over at once. Failures are kept in one shared result
// code that graphResult reads and clears. All of this is global state without locking.
std::array<const DisplayDriver*, kMaxDrivers> g_drivers{};
int g_driverCount = 0;
int g_lastResult = grOk;

bool wellFormed(const GraphicsMode& m) {
  // The palette has 16 entries, so colour numbers stop at 15. The size limit keeps a framebuffer
  // to at most 4096 x 4096 = 16,777,216 one-byte pixels.
  return m.name != nullptr && m.width > 0 && m.height > 0 && m.width <= 4096 && m.height <= 4096 &&
         m.maxColour >= 1 && m.maxColour <= 15 && m.xAspect > 0 && m.yAspect > 0;
}

bool wellFormed(const DisplayDriver& d) {
  // The mode count is checked before the loop below, which would otherwise read past the modes
  // array. The name must be present because findRegistered compares it as a string.
  if (d.name == nullptr || d.name[0] == '\0' || d.modeCount < 1 || d.modeCount > kMaxModes)
    return false;
  for (int i = 0; i < d.modeCount; ++i)
    if (!wellFormed(d.modes[i])) return false;
  return true;
}

}  // namespace

int registerDriver(const DisplayDriver& driver) {
  if (!wellFormed(driver)) return g_lastResult = grInvalidDriver;
  // Drivers are told apart by address, not by name. A repeated registration returns the number
  // given the first time and leaves the kept result code as it was.
  for (int i = 0; i < g_driverCount; ++i)
    if (g_drivers[i] == &driver) return i;  // registering twice is harmless
  if (g_driverCount == kMaxDrivers) return g_lastResult = grTooManyDrivers;
  // Only the pointer is kept, so the driver object must outlive its place in the registry and any
  // graph opened with it.
  g_drivers[g_driverCount] = &driver;
  g_lastResult = grOk;
  // The number returned is the count before the increment, which is the slot just filled: the
  // first driver gets 0.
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

// An open graph is not closed by this: the kernel state holds its own pointers to the driver and
// mode.
void clearDriverRegistry() {
  g_drivers = {};
  g_driverCount = 0;
  g_lastResult = grOk;
}

}  // namespace vexa::platform::graphics

// ---------------------------------------------------------------------------------------------
// Opening, drawing and closing

namespace vexa::platform::graphics {
namespace {

// A display name VEXA_DISPLAY may give: the driver that serves it and the mode it opens.
struct DisplayName {
  const char* name;
  const char* driver;
  int mode;
};

// The mode is an index into the driver's modes array, so this table depends on their order. For
// example "ega" matches EGA and opens mode 1 of EGA/VGA, 640 x 350.
constexpr DisplayName kDisplayNames[] = {
    {"CGA", "CGA", 0},        {"MCGA", "CGA", 1},        {"EGA", "EGA/VGA", 1},
    {"VGA", "EGA/VGA", 0},    {"EGA/VGA", "EGA/VGA", 0}, {"HERC", "Herc", 0},
    {"HERCULES", "Herc", 0},  {"ATT", "AT&T", 0},        {"AT&T", "AT&T", 0},
    {"PC3270", "PC 3270", 0}, {"PC 3270", "PC 3270", 0}, {"3270", "PC 3270", 0},
};

// The palette a 16-colour mode starts with, as EGA colour numbers.
constexpr std::array<int, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};

struct Kernel {
  const DisplayDriver* driver = nullptr;
  // Null means graphics are closed; graphOpen tests this field and nothing else.
  const GraphicsMode* mode = nullptr;
  Framebuffer fb;
  // The source from which fb.palette is computed, so a change here shows only after
  // updateFramebufferPalette.
  std::array<int, 16> palette = kDefaultPalette;  // EGA colour number of each entry
  int colour = 0;
  int background = 0;
  // Inclusive screen coordinates; the drawing calls add vpLeft and vpTop to what they are given.
  int vpLeft = 0, vpTop = 0, vpRight = 0, vpBottom = 0;
  bool clip = true;
  bool changed = false;  // drawn since the picture was last handed over
};

Kernel g_kernel;
DisplayOutput g_output;
// The display chooseDisplay named; empty: VEXA_DISPLAY's.
std::string g_chosenDisplay;

// Each channel adds 0xAA for its high bit and 0x55 for its low bit. For 20 (binary 010100) bit 2
// gives red 0xAA, bit 4 gives green 0x55 and blue stays 0, which is brown.
Rgb egaColour(int value) {
  auto level = [value](int high, int low) {
    return static_cast<std::uint8_t>(((value >> high) & 1) * 0xAA + ((value >> low) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The framebuffer palette from the EGA colour numbers; entry 0 shows the background.
void updateFramebufferPalette() {
  // The mode is read without a check, so callers must have graphics open.
  Kernel& k = g_kernel;
  if (k.mode->maxColour == 1) {
    k.fb.palette = {};
    k.fb.palette[1] = {0xFF, 0xFF, 0xFF};
    return;
  }
  for (int i = 0; i < 16; ++i) k.fb.palette[static_cast<std::size_t>(i)] = egaColour(k.palette[i]);
}

void handOver() {
  // The flag is cleared even when no output is connected, so showGraph then has nothing to do
  // until the next drawing.
  g_kernel.changed = false;
  if (g_output.show) g_output.show(g_kernel.fb);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for negative values, which a plain char may hold for
  // bytes above 127.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const DisplayDriver* findRegistered(std::string_view name) {
  for (int i = 0; i < g_driverCount; ++i)
    if (sameName(g_drivers[static_cast<std::size_t>(i)]->name, name))
      return g_drivers[static_cast<std::size_t>(i)];
  return nullptr;
}

bool onScreen(int x, int y) {
  return x >= 0 && y >= 0 && x < g_kernel.fb.width && y < g_kernel.fb.height;
}

// Sets a pixel at screen coordinates when it may be drawn there.
void plot(int sx, int sy, int colour) {
  Kernel& k = g_kernel;
  if (k.clip && (sx < k.vpLeft || sx > k.vpRight || sy < k.vpTop || sy > k.vpBottom)) return;
  // Needed even after the clip test, since with clipping off nothing else keeps the index inside
  // the pixel array.
  if (!onScreen(sx, sy)) return;
  k.fb.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(k.fb.width) +
              static_cast<std::size_t>(sx)] = static_cast<std::uint8_t>(colour);
  k.changed = true;
}

// A dotted straight line between two screen points on one row or column, its pattern starting
// at (x0, y0).
void dottedRun(int x0, int y0, int x1, int y1) {
  int step = 0;
  const int dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
  const int dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
  // The loop stops only when it lands exactly on the end point, which a shared row or column
  // guarantees. Equal points plot one pixel.
  for (int x = x0, y = y0;; x += dx, y += dy) {
    // Bit 1 of the counter is clear for steps 0 and 1 and set for 2 and 3, so a run from x = 0 to
    // 5 draws 0, 1, 4 and 5.
    if ((step++ & 2) == 0) plot(x, y, g_kernel.colour);
    if (x == x1 && y == y1) break;
  }
}

}  // namespace

void setDisplayOutput(DisplayOutput output) { g_output = std::move(output); }

void chooseDisplay(std::string_view name) { g_chosenDisplay = name; }

// All checks come before the kernel state is touched, so a failed call leaves an already open
// graph as it was.
int openGraph() {
  const char* env = std::getenv("VEXA_DISPLAY");
  // A name from chooseDisplay comes first, then a non-empty VEXA_DISPLAY, then this default.
  std::string_view wanted = "VGA";
  if (!g_chosenDisplay.empty())
    wanted = g_chosenDisplay;
  else if (env != nullptr && *env != '\0')
    wanted = env;
  const DisplayName* entry = nullptr;
  for (const DisplayName& n : kDisplayNames)
    if (sameName(n.name, wanted)) entry = &n;
  if (entry == nullptr) return g_lastResult = grNotDetected;
  const DisplayDriver* driver = findRegistered(entry->driver);
  if (driver == nullptr) return g_lastResult = grFileNotFound;
  // Drivers are found by name, so a registered one may have fewer modes than the table expects;
  // this keeps the index in range.
  if (entry->mode >= driver->modeCount) return g_lastResult = grInvalidMode;

  Kernel& k = g_kernel;
  k.driver = driver;
  k.mode = &driver->modes[entry->mode];
  k.fb.width = k.mode->width;
  k.fb.height = k.mode->height;
  k.fb.xAspect = k.mode->xAspect;
  k.fb.yAspect = k.mode->yAspect;
  k.fb.pixels.assign(static_cast<std::size_t>(k.fb.width) * static_cast<std::size_t>(k.fb.height),
                     0);
  k.palette = kDefaultPalette;
  k.colour = k.mode->maxColour;
  k.background = 0;
  k.vpLeft = k.vpTop = 0;
  k.vpRight = k.fb.width - 1;
  k.vpBottom = k.fb.height - 1;
  k.clip = true;
  k.fb.page.width = k.fb.page.height = 0;
  k.fb.page.lines.clear();  // keeps its room for the next graph
  updateFramebufferPalette();
  handOver();
  return g_lastResult = grOk;
}

void closeGraph() {
  if (g_kernel.mode == nullptr) return;
  // Cleared before end is called, so graphics already count as closed inside that callback. The
  // framebuffer keeps the last picture.
  g_kernel.driver = nullptr;
  g_kernel.mode = nullptr;
  if (g_output.end) g_output.end();
}

bool graphOpen() { return g_kernel.mode != nullptr; }
const DisplayDriver* currentDriver() { return g_kernel.driver; }

int getMaxX() { return graphOpen() ? g_kernel.fb.width - 1 : 0; }
int getMaxY() { return graphOpen() ? g_kernel.fb.height - 1 : 0; }

void getAspectRatio(int& xAspect, int& yAspect) {
  xAspect = graphOpen() ? g_kernel.mode->xAspect : 0;
  yAspect = graphOpen() ? g_kernel.mode->yAspect : 0;
}

int getMaxColour() { return graphOpen() ? g_kernel.mode->maxColour : 0; }

// A refused value leaves the current colour alone. Success does not clear an earlier error, which
// stays until graphResult reads it.
void setColour(int colour) {
  if (!graphOpen()) {
    g_lastResult = grNoInitGraph;
  } else if (colour < 0 || colour > g_kernel.mode->maxColour) {
    g_lastResult = grError;
  } else {
    g_kernel.colour = colour;
  }
}

int getColour() { return g_kernel.colour; }

void setBkColour(int colour) {
  if (!graphOpen()) {
    g_lastResult = grNoInitGraph;
    return;
  }
  if (colour < 0 || colour > g_kernel.mode->maxColour) {
    g_lastResult = grError;
    return;
  }
  Kernel& k = g_kernel;
  k.background = colour;
  if (k.mode->maxColour > 1) {
    // The EGA number is copied, so every pixel of value 0 changes colour without being rewritten,
    // and a later setPalette on the source entry does not move the background.
    k.palette[0] = k.palette[static_cast<std::size_t>(colour)];
    updateFramebufferPalette();
  }
  handOver();
}

int getBkColour() { return g_kernel.background; }

void setPalette(int index, int value) {
  if (!graphOpen()) {
    g_lastResult = grNoInitGraph;
    return;
  }
  Kernel& k = g_kernel;
  // Two-colour modes are refused because their framebuffer palette is fixed black and white and
  // ignores these numbers.
  if (k.mode->maxColour == 1 || index < 0 || index > k.mode->maxColour || value < 0 || value > 63) {
    g_lastResult = grError;
    return;
  }
  k.palette[static_cast<std::size_t>(index)] = value;
  updateFramebufferPalette();
  handOver();
}

void setViewport(int left, int top, int right, int bottom, bool clip) {
  if (!graphOpen()) {
    g_lastResult = grNoInitGraph;
    return;
  }
  Kernel& k = g_kernel;
  if (left < 0 || top < 0 || right < left || bottom < top || right >= k.fb.width ||
      bottom >= k.fb.height) {
    g_lastResult = grError;
    return;
  }
  k.vpLeft = left;
  k.vpTop = top;
  k.vpRight = right;
  k.vpBottom = bottom;
  k.clip = clip;
}

void putPixel(int x, int y, int colour) {
  if (!graphOpen()) return;
  // The mask keeps the number within the 16 palette entries, so 17 is drawn as 1.
  plot(g_kernel.vpLeft + x, g_kernel.vpTop + y, colour & 15);
}

int getPixel(int x, int y) {
  const int sx = g_kernel.vpLeft + x, sy = g_kernel.vpTop + y;
  // Reading ignores the viewport's edges and clipping; only the screen limits it. The check must
  // precede at(), which does not test its index.
  if (!graphOpen() || !onScreen(sx, sy)) return 0;
  return g_kernel.fb.at(sx, sy);
}

void dottedRectangle(int left, int top, int right, int bottom) {
  if (!graphOpen()) return;
  const int ox = g_kernel.vpLeft, oy = g_kernel.vpTop;
  // Each side starts with a drawn pixel at its own first corner, so all four corners are drawn,
  // clipping permitting, even where the previous side ended in a gap.
  dottedRun(ox + left, oy + top, ox + right, oy + top);
  dottedRun(ox + right, oy + top, ox + right, oy + bottom);
  dottedRun(ox + right, oy + bottom, ox + left, oy + bottom);
  dottedRun(ox + left, oy + bottom, ox + left, oy + top);
}

void setLinePage(double width, double height, double xDpi, double yDpi) {
  if (!graphOpen()) return;
  VectorPage& page = g_kernel.fb.page;
  page.width = width;
  page.height = height;
  page.xDpi = xDpi;
  page.yDpi = yDpi;
  // The viewport's origin is copied here, so the viewport has to be set first; moving it later
  // does not move the page.
  page.left = g_kernel.vpLeft;
  page.top = g_kernel.vpTop;
}

void recordLine(double x1, double y1, double x2, double y2, double penWidth, double penHeight) {
  if (!graphOpen()) return;
  // The colour is stored with the line, so later setColour calls do not affect it.
  g_kernel.fb.page.lines.push_back(
      {x1, y1, x2, y2, penWidth, penHeight, static_cast<std::uint8_t>(g_kernel.colour)});
  g_kernel.changed = true;
}

void showGraph() {
  if (graphOpen() && g_kernel.changed) handOver();
}

const Framebuffer& framebuffer() { return g_kernel.fb; }

}  // namespace vexa::platform::graphics
