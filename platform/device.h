// The device behind the console: it shows the 80 x 25 cell buffer and delivers keys.
// Two implementations: the real terminal and the headless device that tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/framebuffer.h"
#include "platform/keys.h"

namespace vexa::platform {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// One screen cell: a code page 437 character and a PC text attribute
// (foreground bits 0-3, background bits 4-6, blink bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The whole text screen, row-major (cells[row][column], both from 0), plus the hardware cursor.
struct ScreenBuffer {
  Cell cells[kScreenRows][kScreenColumns];
  int cursorCol = 0;  // 0-based; a cursor outside the screen is hidden
  int cursorRow = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // Makes what the user sees match `screen` (a terminal sends only the changed cells).
  virtual void present(const ScreenBuffer& screen) = 0;
  // Waits for the next key.
  virtual Key readKey() = 0;
  // True when a key is waiting; never waits for one to be typed (a device may wait a moment
  // for the rest of a key whose first bytes have come).
  virtual bool keyWaiting() = 0;
  // Rings the bell.
  virtual void beep() = 0;
  // Waits ms milliseconds on the device's clock.
  virtual void delay(int ms) = 0;
  // Waits up to ms milliseconds for a key while the program waits for something else (a printer
  // that does not move); true when a key is waiting.
  virtual bool waitForKey(int ms) {
    if (keyWaiting()) return true;
    delay(ms);
    return keyWaiting();
  }
  // Milliseconds since an arbitrary start, on the device's clock.
  virtual std::int64_t nowMs() = 0;
  // Number of colours the display can show (2 for a monochrome display).
  virtual int colourCount() const = 0;

  // Gives the terminal to a command run in its normal mode (the screen as the user had it
  // before the program), and takes it back; after resume the next present repaints whole.
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // Shows a graphics picture in place of the text screen (called again for every change of
  // the picture), and goes back to the text screen, which the next present shows whole.
  virtual void presentGraphics(const Framebuffer& picture) = 0;
  virtual void endGraphics() = 0;

  // True for a device without a terminal to give to a command (the headless one): a command
  // then runs with its output captured, and that output is written into the screen buffer.
  virtual bool capturesCommandOutput() const { return false; }
};

// Ends the program with an exit code: thrown by endProgram and caught where the program's run
// begins, so that the terminal is restored on every way out. A message, when there is one, is
// for the program to print once the terminal is restored (what it wrote on the screen is gone
// with the screen).
struct ProgramExit {
  int code;
  std::string message;
};

[[noreturn]] inline void endProgram(int code, std::string message = {}) {
  throw ProgramExit{code, std::move(message)};
}

}  // namespace vexa::platform
