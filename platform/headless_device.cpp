// The scripted device that screen tests run the programs on.
#include "platform/headless_device.h"

namespace vexa::platform {

// Plays a key script against a virtual clock and keeps what was presented for a test to read. Time
// moves only through delay, which waitForKey also calls, so nothing really sleeps and beep times
// are repeatable.
HeadlessDevice::HeadlessDevice(std::vector<Key> keys, int colours)
    : keys_(keys.begin(), keys.end()), colours_(colours) {}

void HeadlessDevice::present(const ScreenBuffer& screen) {
  shown_ = screen;
  ++presents_;
}

namespace {

bool isPause(const Key& k) { return k.ch == kKeyPause.ch && k.scan == kKeyPause.scan; }

}  // namespace

Key HeadlessDevice::readKey() {
  while (!keys_.empty() && isPause(keys_.front())) keys_.pop_front();
  // Checked after the pauses are dropped, so a script with only pauses left ends here too.
  if (keys_.empty()) throw ScriptEnded{};
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

// Leaves a pause in place, so polls stay false until readKey or waitForKey removes it.
bool HeadlessDevice::keyWaiting() { return !keys_.empty() && !isPause(keys_.front()); }

bool HeadlessDevice::waitForKey(int ms) {
  while (!keys_.empty() && isPause(keys_.front())) keys_.pop_front();
  if (keyWaiting()) return true;
  delay(ms);
  return false;
}

void HeadlessDevice::beep() { beeps_.push_back(clock_); }

void HeadlessDevice::delay(int ms) {
  // Zero or negative waits are ignored, so the clock cannot run backwards.
  if (ms > 0) clock_ += ms;
}

std::int64_t HeadlessDevice::nowMs() { return clock_; }

void HeadlessDevice::suspend() {
  suspended_ = true;
  ++suspends_;
}

void HeadlessDevice::resume() { suspended_ = false; }

void HeadlessDevice::presentGraphics(const Framebuffer& picture) {
  picture_ = picture;
  showingGraphics_ = true;
  ++graphicsPresents_;
}

void HeadlessDevice::endGraphics() { showingGraphics_ = false; }

void HeadlessDevice::addKeys(const std::vector<Key>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

}  // namespace vexa::platform
