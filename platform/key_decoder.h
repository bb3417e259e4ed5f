// Turns the bytes a terminal sends for key presses into PC keys: characters, control keys and
// extended keys (character 0 plus scan code). Pure: it is fed bytes and the time, and never reads.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace vexa::platform {

// How long a lone Esc waits for the rest of a sequence, unless ESCDELAY says otherwise.
constexpr int DEFAULT_ESC_DELAY_MS = 25;

// The Esc timeout in milliseconds: ESCDELAY when it holds a number 0..10000, else the default.
int escDelayFromEnvironment();

// True for terminals whose Shift-F1 and Shift-F2 send the codes xterm uses for F11 and F12
// (the Linux console and rxvt), judged by the value of TERM (may be null).
bool shiftFunctionKeysFrom23(const char* term);

class KeyDecoder {
 public:
  explicit KeyDecoder(int escDelayMs = DEFAULT_ESC_DELAY_MS, bool shiftFnFrom23 = false);

  // Adds bytes that arrived at nowMs and decodes every key they complete. An unfinished
  // sequence stays pending until more bytes or the timeout settle it.
  void feed(std::string_view bytes, std::int64_t nowMs);

  // Settles a pending sequence when no byte has arrived for the Esc delay: a lone Esc becomes
  // the Esc key, Esc + '[' or 'O' becomes Esc followed by that character, and a longer
  // unfinished sequence is dropped. Does nothing earlier than that.
  void timeout(std::int64_t nowMs);

  // Milliseconds until timeout() would settle the pending bytes (0 if it would now), or -1
  // when nothing is pending. The terminal device waits for input at most this long.
  int msUntilTimeout(std::int64_t nowMs) const;

  bool hasKey() const { return !keys_.empty(); }
  // The oldest decoded key; only valid when hasKey().
  Key nextKey();
  bool pending() const { return !pending_.empty(); }

 private:
  void decode(bool settle);

  std::deque<Key> keys_;
  std::string pending_;  // bytes of an unfinished sequence
  std::int64_t lastByteMs_ = 0;
  int escDelayMs_;
  bool shiftFnFrom23_;
  bool skipping_ = false;  // inside an overlong sequence: drop its bytes up to the final one
};

}  // namespace vexa::platform
