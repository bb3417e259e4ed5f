// What one keystroke on the main screen costs on the terminal: the frame between the screens
// before and after the key, as the terminal renderer would send it.
#include <gtest/gtest.h>

#include "platform/renderer.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

// Bytes of the frame that takes a terminal showing `before` to `after`.
std::size_t frameBytes(const platform::ScreenBuffer& before, const platform::ScreenBuffer& after) {
  platform::TerminalView view;
  platform::renderFrame(view, before, platform::ColourMode::Ansi16);
  return platform::renderFrame(view, after, platform::ColourMode::Ansi16).size();
}

TEST(KeystrokeFrame, TypingACharacterSendsOnlyThatCell) {
  const auto before = runVexa("a*exp(-b").screen;
  const auto after = runVexa("a*exp(-b*").screen;
  EXPECT_EQ(changedCells(before, after), 1);
  // The colour of the function text and the glyph; the terminal's cursor advances by itself.
  EXPECT_LE(frameBytes(before, after), 12u);
  RecordProperty("bytes", static_cast<int>(frameBytes(before, after)));
}

TEST(KeystrokeFrame, InsertingInsideTheLineRewritesOnlyTheCellsThatMove) {
  const auto before = runVexa("a*exp(-b*x){Home}").screen;
  const auto after = runVexa("a*exp(-b*x){Home}c").screen;
  EXPECT_EQ(changedCells(before, after), 12);  // the new character and the eleven it pushed on
  EXPECT_LT(frameBytes(before, after), 40u);
  RecordProperty("bytes", static_cast<int>(frameBytes(before, after)));
}

}  // namespace
}  // namespace vexa::testing
