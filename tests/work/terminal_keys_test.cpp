// Keys as a terminal sends them, through the key decoder, on the main screen and in a field:
// Alt + letter and Alt with the cursor keys are keys of their own that no command uses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fit/problem.h"
#include "platform/key_decoder.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

using platform::Key;

// The keys a terminal's bytes decode to, each key pressed on its own.
std::vector<Key> typed(std::string_view bytes) {
  platform::KeyDecoder decoder;
  decoder.feed(bytes, 0);
  decoder.timeout(1000);
  std::vector<Key> out;
  while (decoder.hasKey()) out.push_back(decoder.nextKey());
  return out;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TerminalKeys, AltYDoesNotAnswerTheQuitQuestion) {
  VexaRun run = runVexa(keys("ab{^Q}") + typed("\x1by"));
  EXPECT_EQ(run.exitCode, -1);  // still asking
  EXPECT_EQ(rowTrimmed(run.screen, 11), "Quit. Are you sure? (Y/N) :");
  run = runVexa(keys("ab{^Q}") + typed("\x1by\x1bY\x1bn"
                                       "y"));
  EXPECT_EQ(run.exitCode, 0);  // only the plain y answered
}

// xterm's and tmux's bytes for Alt-Left, Alt-Home, Alt-Del, Alt-End, Alt-Up, Alt-PgDn,
// Alt-Ins, Alt-a, and rxvt's Esc before Alt-Right.
const std::string kAltKeys =
    "\x1b[1;3D\x1b[1;3H\x1b[3;3~\x1b[1;3F\x1b[1;3A\x1b[6;3~\x1b[2;3~\x1b"
    "a\x1b\x1b[C";

TEST(TerminalKeys, AltWithCursorKeysChangesNothing) {
  struct Case {
    const char* name;
    const char* before;  // a script that leaves the cursor inside something editable
  };
  const Case cases[] = {
      {"main screen", "a*exp(b*x){Enter}c+d{Left*2}"},
      {"number field of the constants screen", "a*x?12{Left}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VexaRun plain = runVexa(c.before);
    const std::string lines = fit::problem.functionLines[0] + "|" + fit::problem.functionLines[1];
    const VexaRun withAlt = runVexa(keys(c.before) + typed(kAltKeys));
    EXPECT_EQ(screenDump(withAlt.screen), screenDump(plain.screen));
    EXPECT_EQ(cursorAt(withAlt.screen), cursorAt(plain.screen));
    EXPECT_EQ(fit::problem.functionLines[0] + "|" + fit::problem.functionLines[1], lines);
    // The plain keys do act there, so the test would see a change.
    const VexaRun withPlain = runVexa(keys(c.before) + typed("\x1b[D\x1b[3~"));
    EXPECT_NE(screenDump(withPlain.screen) + std::to_string(cursorAt(withPlain.screen).col),
              screenDump(plain.screen) + std::to_string(cursorAt(plain.screen).col));
  }
}

}  // namespace
}  // namespace vexa::testing
