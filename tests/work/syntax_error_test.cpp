// A command whose compile fails leaves the editor at the faulty character.
#include <gtest/gtest.h>

#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

TEST(SyntaxError, ShownOnTheMessageRowThenTheEditorIsAtTheError) {
  VexaRun run = runVexa("abc{Enter}x+)?");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "SYNTAX ERROR : ')' not allowed here    Any key...");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);

  run = runVexa("abc{Enter}x+)?{F1}");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{3, 15}));
  EXPECT_EQ(rowTrimmed(run.screen, 15), "x+)");  // the text is left as it was

  run = runVexa("a*(x{Home}?{Enter}");  // an open parenthesis: the error is at the last character
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{4, 14}));
  run = runVexa("a*(x{Home}?{Enter}q");  // and typing goes on from there
  EXPECT_EQ(fit::problem.functionLines[0], "a*(qx");
}

}  // namespace
}  // namespace vexa::testing
