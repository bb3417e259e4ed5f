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
constexpr int kDefaultEscDelayMs = 25;

// The Esc timeout in milliseconds: ESCDELAY when it holds a number 0..10000, else the default.
int escDelayFromEnvironment();

// True for terminals whose Shift-F1 and Shift-F2 send the codes xterm uses for F11 and F12
// (the Linux console and rxvt), judged by the value of TERM (may be null).
bool shiftFunctionKeysFrom23(const char* term);

// How long a reply to a query may pause in transit (a slow link splits it) before the
// decoder gives up on the rest. Also the Esc delay while replies are expected.
constexpr int kReplyGapMs = 200;

// A terminal's reply to a query, never a key: a CSI sequence (kind '[', text = its parameter,
// intermediate and final bytes, such as "?62;c" or "6;20;9t") or a control string (kind 'P'
// DCS, ']' OSC, '_' APC, '^' PM, 'X' SOS; text = its body, such as "Gi=31;OK").
struct TerminalReply {
  char kind;
  std::string text;
  bool operator==(const TerminalReply&) const = default;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(int escDelayMs = kDefaultEscDelayMs, bool shiftFnFrom23 = false);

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
  bool pending() const { return !pending_.empty() || inString_; }

  // Queries have gone out: replies may arrive until untilMs (a reply to the primary device
  // attributes, which are asked last, ends the wait earlier). Meanwhile Esc and a string
  // introducer (P ] _ ^ X) start a control string instead of an Alt key, and every unfinished
  // sequence waits kReplyGapMs, so that a reply cut in transit is never typed. Replies that
  // come outside the wait are still swallowed when they are CSI sequences.
  void expectReplies(std::int64_t untilMs);
  bool expectingReplies(std::int64_t nowMs) const;
  bool hasReply() const { return !replies_.empty(); }
  // The oldest reply; only valid when hasReply().
  TerminalReply nextReply();

 private:
  static constexpr std::size_t kMaxReply = 4096;  // longer strings are swallowed, not kept

  void decode(bool settle, std::int64_t nowMs);
  int delayMs(std::int64_t nowMs) const;
  std::size_t takeString(std::string_view s);
  void closeString(bool complete);

  std::deque<Key> keys_;
  std::deque<TerminalReply> replies_;
  std::string pending_;  // bytes of an unfinished sequence
  std::int64_t lastByteMs_ = 0;
  std::int64_t replyUntilMs_ = 0;
  int escDelayMs_;
  bool shiftFnFrom23_;
  bool skipping_ = false;  // inside an overlong sequence: drop its bytes up to the final one
  bool inString_ = false;  // inside a control string: its body goes to stringBody_
  char stringKind_ = 0;
  bool stringOverflow_ = false;
  std::string stringBody_;
};

}  // namespace vexa::platform
