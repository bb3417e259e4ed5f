// The console while a command has the terminal: the terminal's own screen, in its normal mode,
// serves as a teletype. The line the console's cursor is on is shown as the terminal's current
// line, and lines the console ends scroll up there as they would on a printing terminal, so a
// prompt typed between commands appears below the output of the last one.
#pragma once

#include <string>

#include "platform/device.h"

namespace vexa::platform {

// The bytes that show the cursor's row of screen as the terminal's current line: a carriage
// return, the row's characters up to its last non-blank one (code page 437 as UTF-8, without
// attributes), clear to the end of the line, and the cursor put in the console cursor's
// column. Empty when the console's cursor is hidden below the screen.
std::string teletypeLine(const ScreenBuffer& screen);

// The descriptor the terminal is reached through while the device that owns it is suspended.
constexpr int kStandardOutput = 1;

// Wraps the device that owns the terminal while it is suspended. present() shows the cursor's
// line (when it changed); keys, time, beeps and the rest go to the wrapped device.
class TeletypeDevice : public Device {
 public:
  // Writes to the file descriptor fd (the terminal the wrapped device gave away).
  explicit TeletypeDevice(Device& inner, int fd = kStandardOutput);

  void present(const ScreenBuffer& screen) override;
  // Shows the cursor's line as it is now and moves the terminal on to a new line.
  void commitLine(const ScreenBuffer& screen);
  // Moves the terminal on to a new line without showing anything: ends whatever line a command
  // left the terminal on, which the console knows nothing of.
  void newLine();

  Key readKey() override { return inner_.readKey(); }
  bool keyWaiting() override { return inner_.keyWaiting(); }
  void beep() override { inner_.beep(); }
  void delay(int ms) override { inner_.delay(ms); }
  std::int64_t nowMs() override { return inner_.nowMs(); }
  int colourCount() const override { return inner_.colourCount(); }
  void suspend() override {}
  void resume() override {}
  void presentGraphics(const Framebuffer& picture) override { inner_.presentGraphics(picture); }
  void endGraphics() override { inner_.endGraphics(); }

 private:
  Device& inner_;
  int fd_;  // a failed write is dropped: the wrapped device notices a lost terminal itself
  std::string shown_;  // the bytes of the line shown last, so that an unchanged line is not sent
};

}  // namespace vexa::platform
