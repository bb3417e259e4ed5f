// The headless device for tests: keys come from a script, the screen is a buffer the test reads,
// time is a virtual clock and beeps are recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/device.h"

namespace vexa::platform {

// Thrown by readKey when the script has no keys left, so that no key loop can hang a test.
struct ScriptEnded {};

// A mark in the key list, not a key: polls see no key while it is next, and the next wait for
// a key (readKey, or waitForKey while the program waits on a printer) passes it. The keys after it
// thus reach the program as keys typed after a long computation would, not as an interruption of
// it.
constexpr Key kKeyPause{0, 0};

class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(std::vector<Key> keys = {}, int colours = 16);

  void present(const ScreenBuffer& screen) override;
  Key readKey() override;
  bool keyWaiting() override;
  // Passes a pause mark, as a wait for a key does; with no key to come it only moves the clock.
  bool waitForKey(int ms) override;
  void beep() override;
  void delay(int ms) override;
  std::int64_t nowMs() override;
  int colourCount() const override { return colours_; }
  void suspend() override;
  void resume() override;
  void presentGraphics(const Framebuffer& picture) override;
  void endGraphics() override;
  bool capturesCommandOutput() const override { return true; }

  void addKeys(const std::vector<Key>& keys);
  const ScreenBuffer& shown() const { return shown_; }               // the last buffer presented
  const std::vector<std::int64_t>& beeps() const { return beeps_; }  // clock time of each beep
  int presents() const { return presents_; }
  std::size_t keysLeft() const { return keys_.size(); }
  bool suspended() const { return suspended_; }
  int suspends() const { return suspends_; }
  // The last picture shown, and whether it is on the display now.
  const Framebuffer& picture() const { return picture_; }
  bool showingGraphics() const { return showingGraphics_; }
  int graphicsPresents() const { return graphicsPresents_; }

 private:
  std::deque<Key> keys_;
  int colours_;
  ScreenBuffer shown_{};
  std::vector<std::int64_t> beeps_;
  std::int64_t clock_ = 0;
  int presents_ = 0;
  bool suspended_ = false;
  int suspends_ = 0;
  Framebuffer picture_;
  bool showingGraphics_ = false;
  int graphicsPresents_ = 0;
};

}  // namespace vexa::platform
