// The constants screen, opened with '?' from the main screen and, without marking, directly.
#include "work/constants_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "fit/problem.h"
#include "platform/headless_device.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

using fit::problem;

// The value of the constant called name, which must be in the table.
const fit::Constant& constant(const std::string& name) {
  for (int i = 0; i < problem.constantCount; ++i) {
    const fit::Constant& c = problem.constants[static_cast<std::size_t>(
        problem.constantOrder[static_cast<std::size_t>(i)])];
    if (c.name == name) return c;
  }
  ADD_FAILURE() << "no constant " << name;
  static const fit::Constant none;
  return none;
}

// A function of 25 constants c01..c25 over two lines (line 1 ends with '+').
std::string twentyFiveConstants() {
  std::string script;
  for (int i = 1; i <= 25; ++i) {
    script += "c" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    if (i < 25) script += "+";
    if (i == 13) script += "{Enter}";
  }
  return script;
}

// Screen row of list line k (1..20).
int listRow(int k) { return 4 + k; }

TEST(ConstantsScreen, WithoutConstantsSaysSoOnTheMessageRow) {
  VexaRun run = runVexa("x*2?");  // the run stops while the message waits for its key
  EXPECT_EQ(rowText(run.screen, 11, 1, 40), "No constants defined.       Any key...  ");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{39, 11}));

  run = runVexa("x*2?{F1}");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  EXPECT_EQ(rowTrimmed(run.screen, 1).substr(0, 5), " Vexa");  // still the main screen
  EXPECT_EQ(rowTrimmed(run.screen, 14), "x*2");
}

TEST(ConstantsScreen, ASyntaxErrorKeepsItClosed) {
  const VexaRun run = runVexa("(a+b?");
  EXPECT_EQ(rowTrimmed(run.screen, 1).substr(0, 5), " Vexa");
  EXPECT_NE(rowText(run.screen, 11).find("SYNTAX ERROR"), std::string::npos)
      << screenDump(run.screen);
}

TEST(ConstantsScreen, ListsTheConstantsInNameOrder) {
  const VexaRun run = runVexa("b*x+ab+a2?");
  EXPECT_EQ(rowTrimmed(run.screen, 1), " Assign values to the 3 constants");
  EXPECT_EQ(rowTrimmed(run.screen, 2), std::string(35, '*'));
  EXPECT_EQ(rowTrimmed(run.screen, 3),
            " ^Q,? = Quit,    * = Mark as a variable for function fitting.");
  EXPECT_EQ(rowTrimmed(run.screen, 4), "");
  EXPECT_EQ(rowTrimmed(run.screen, 5), "    1.      a2  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, 6), "    2.      ab  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, 7), "    3.       b  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, 8), "");
  // The field of the first entry is being edited, the cursor on the value's first character.
  EXPECT_EQ(attrAt(run.screen, 19, 5), 0x30);
  EXPECT_EQ(attrAt(run.screen, 19, 6), 3);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, 5}));
}

TEST(ConstantsScreen, ValuesAreKeptWhateverKeyLeftTheField) {
  // Each script types 7 into the first entry, leaves the field with another key, then quits
  // (F1's help left with Esc).
  const char* leaveKeys[] = {"{Enter}", "{Down}",    "{Up}", "{PgUp}", "{PgDn}", "{Home}",
                             "{End}",   "{F1}{Esc}", "*",    "?",      "{^Q}"};
  for (const char* leave : leaveKeys) {
    SCOPED_TRACE(leave);
    const VexaRun run = runVexa(std::string("a*x+b?7") + leave + "{^Q}");
    EXPECT_EQ(constant("a").value, 7);
    EXPECT_EQ(constant("b").value, 0);
    EXPECT_EQ(rowTrimmed(run.screen, 14), "a*x+b");  // back on the main screen
    EXPECT_EQ(rowTrimmed(run.screen, 1).substr(0, 5), " Vexa");
  }
}

TEST(ConstantsScreen, EditedValuesAreShownAndKeptForTheNextVisit) {
  VexaRun run = runVexa("a*x+b?2.5{Enter}-3e2{Up}");
  EXPECT_EQ(rowTrimmed(run.screen, 5), "    1.       a  = 2.5");
  EXPECT_EQ(rowTrimmed(run.screen, 6), "    2.       b  = -300");
  // Leave, add a constant to the function and open the screen again.
  run = runVexa("a*x+b?2.5{Enter}-3e2{Enter}?+c?");
  EXPECT_EQ(rowTrimmed(run.screen, 5), "    1.       a  = 2.5");
  EXPECT_EQ(rowTrimmed(run.screen, 6), "    2.       b  = -300");
  EXPECT_EQ(rowTrimmed(run.screen, 7), "    3.       c  = 0");
}

TEST(ConstantsScreen, StarMarksAndMovesOn) {
  VexaRun run = runVexa("a*x+b+c?**");
  EXPECT_EQ(rowTrimmed(run.screen, 5), "    1.       a* = 0");
  EXPECT_EQ(rowTrimmed(run.screen, 6), "    2.       b* = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, 7}));
  run = runVexa("a*x+b+c?**{Up}*?");  // b unmarked again
  EXPECT_EQ(constant("a").fitMark, '*');
  EXPECT_EQ(constant("b").fitMark, ' ');
  EXPECT_EQ(constant("c").fitMark, ' ');
  // '*' on the last entry toggles it and stays there.
  run = runVexa("a*x+b+c?{End}**");
  EXPECT_EQ(rowTrimmed(run.screen, 7), "    3.       c  = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, 7}));
}

TEST(ConstantsScreen, TwentyFiveConstantsPageAndScroll) {
  const std::string open = twentyFiveConstants() + "?";
  VexaRun run = runVexa(open + "{PgDn}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    6.     c06  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(20)), "   25.     c25  = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, listRow(1)}));

  run = runVexa(open + "{End}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    6.     c06  = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, listRow(20)}));

  // Down on the last entry does nothing: the value typed next goes to c25.
  run = runVexa(open + "{End}{Down}{Down}9{Enter}{^Q}");
  EXPECT_EQ(constant("c25").value, 9);
  EXPECT_EQ(constant("c24").value, 0);

  // Down past line 20 scrolls the list up by one line; Up at line 1 scrolls it back.
  run = runVexa(open + "{Down*20}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    2.     c02  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(20)), "   21.     c21  = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, listRow(20)}));
  run = runVexa(open + "{Down*20}{Up*20}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    1.     c01  = 0");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(20)), "   20.     c20  = 0");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, listRow(1)}));
  EXPECT_EQ(rowTrimmed(run.screen, 25), "");

  // PgUp and Home go back to the start; PgDn twice stays on the last page.
  run = runVexa(open + "{PgDn}{PgDn}{PgUp}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    1.     c01  = 0");
  run = runVexa(open + "{PgDn}{PgDn}");
  EXPECT_EQ(rowTrimmed(run.screen, listRow(1)), "    6.     c06  = 0");
  run = runVexa(open + "{End}{Home}5{^Q}");
  EXPECT_EQ(constant("c01").value, 5);
}

TEST(ConstantsScreen, ThreeConstantsStayOnOnePage) {
  for (const char* key : {"{PgDn}", "{End}{PgDn}", "{PgUp}"}) {
    SCOPED_TRACE(key);
    const VexaRun run = runVexa(std::string("a+b+c?") + key);
    EXPECT_EQ(rowTrimmed(run.screen, 5), "    1.       a  = 0");
    EXPECT_EQ(rowTrimmed(run.screen, 7), "    3.       c  = 0");
    EXPECT_EQ(rowTrimmed(run.screen, 8), "");
    EXPECT_EQ(cursorAt(run.screen), (CursorPos{19, 5}));
  }
}

TEST(ConstantsScreen, WithoutMarkingStarOnlyMovesOn) {
  platform::HeadlessDevice& device = attachScript("*7?");
  fit::resetProblem(problem);
  problem.functionLines[0] = "a*x+b";
  work::constantsScreen(false);
  EXPECT_EQ(constant("a").fitMark, ' ');
  EXPECT_EQ(constant("b").fitMark, ' ');
  EXPECT_EQ(constant("b").value, 7);
  EXPECT_EQ(device.keysLeft(), 0u);
}

}  // namespace
}  // namespace vexa::testing
