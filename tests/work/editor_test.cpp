// Editing the function on the main screen: typing, wrapping, joining, splitting, moving.
#include <gtest/gtest.h>

#include "fit/problem.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

using fit::problem;

std::string digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

const std::string& line(int k) { return problem.functionLines[k - 1]; }

// Checks that rows 14..23 show the function lines.
void expectLinesShown(const VexaRun& run) {
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(rowTrimmed(run.screen, 13 + k), line(k)) << "line " << k;
}

TEST(Editor, TypingLowersCapitalsAndIgnoresOtherCharacters) {
  const VexaRun run = runVexa("A*Exp(-B*X)+c,;[~");
  EXPECT_EQ(line(1), "a*exp(-b*x)+c");
  expectLinesShown(run);
  EXPECT_EQ(attrAt(run.screen, 1, 14), 3);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{14, 14}));
}

TEST(Editor, InsertAndTypeover) {
  VexaRun run = runVexa("abc{Left*2}x");
  EXPECT_EQ(line(1), "axbc");
  run = runVexa("abc{Left*2}{Ins}xyz");
  EXPECT_EQ(line(1), "axyz");
  EXPECT_EQ(rowText(run.screen, 13, 70, 77), "Typeover");
  run = runVexa("abc{Tab}{Tab}{Left}z");
  EXPECT_EQ(line(1), "abzc");
  EXPECT_EQ(rowText(run.screen, 13, 70, 78), "Insert   ");
  expectLinesShown(run);
}

TEST(Editor, FullLineWrapsAtColumn61OrTheCursor) {
  // 79 characters on line 1 and "tail" on line 2, then one more character typed at column c.
  struct Case {
    int column;
    std::string line1, line2;
    CursorPos cursor;
  };
  const std::string text = digits(79);
  const Case cases[] = {
      {1, "y" + text.substr(0, 59), text.substr(59) + "tail", {2, 14}},
      {60, text.substr(0, 59) + "y", text.substr(59) + "tail", {61, 14}},
      {75, text.substr(0, 74) + "y", text.substr(74) + "tail", {76, 14}},
      {80, text + "y", "tail", {1, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const VexaRun run =
        runVexa(text + "{Home}{Down}tail{Home}" + "{Right*" + std::to_string(c.column - 1) + "}y");
    EXPECT_EQ(line(1), c.line1);
    EXPECT_EQ(line(2), c.line2);
    EXPECT_EQ(cursorAt(run.screen), c.cursor);
    expectLinesShown(run);
  }
}

TEST(Editor, ReflowGathersTheFollowingLinesIntoPiecesOfEighty) {
  // Lines 2 and 3 are gathered behind the cut-off text and written back 80 characters a line.
  const std::string text = digits(79);
  const VexaRun run = runVexa(text + "{Down}" + std::string(70, 'b') + "{Down}ccc{Home}y");
  EXPECT_EQ(line(1), "y" + text.substr(0, 59));
  const std::string rest = text.substr(59) + std::string(70, 'b') + "ccc";
  EXPECT_EQ(line(2), rest.substr(0, 80));
  EXPECT_EQ(line(3), rest.substr(80));
  EXPECT_EQ(line(4), "");
  expectLinesShown(run);
}

TEST(Editor, RightFromColumnEightyGoesToTheNextLine) {
  const VexaRun run = runVexa(digits(79) + "{Home}{Right*79}y{Up}{End}{Up}{Right*80}");
  EXPECT_EQ(line(1), digits(79) + "y");
  EXPECT_EQ(line(1).size(), 80u);  // a line made full by the wrap keeps its length
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 15}));
}

TEST(Editor, InsertingIntoAFullLineCarriesItsLastCharacterOn) {
  // Line 1 is made 80 characters long by typing at its end, then a character goes in at column 1:
  // all 81 characters survive, 60 on line 1 and 21 on line 2.
  const VexaRun run = runVexa(digits(79) + "{Home}{Right*79}y{Up}{Home}z");
  EXPECT_EQ(line(1), "z" + digits(59));
  EXPECT_EQ(line(2), digits(79).substr(59) + "y");
  expectLinesShown(run);
}

TEST(Editor, TextPushedPastLineTenIsLost) {
  std::string script;
  for (int k = 0; k < 10; ++k) script += std::string(79, static_cast<char>('a' + k)) + "{Down}";
  const VexaRun run = runVexa(script + "{Home}y");
  EXPECT_EQ(line(1), "y" + std::string(59, 'a'));
  EXPECT_EQ(line(2), std::string(20, 'a') + std::string(60, 'b'));
  // 731 characters follow line 1 but only 720 fit on lines 2..10: the last 11 j's are lost.
  EXPECT_EQ(line(10), std::string(12, 'i') + std::string(68, 'j'));
  expectLinesShown(run);
}

TEST(Editor, BackspaceDeletesAndJoinsAtColumnOne) {
  VexaRun run = runVexa("abcd{Left}{BS}");
  EXPECT_EQ(line(1), "abd");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{3, 14}));
  expectLinesShown(run);

  // Lines of 50 and 50: line 1 gets 78, line 2 keeps 22, line 3 stays where it is.
  const std::string a(50, 'a'), b(50, 'b');
  run = runVexa(a + "{Down}" + b + "{Down}ccc{Up}{^B}{BS}");
  EXPECT_EQ(line(1), a + std::string(28, 'b'));
  EXPECT_EQ(line(2), std::string(22, 'b'));
  EXPECT_EQ(line(3), "ccc");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{51, 14}));
  expectLinesShown(run);

  run = runVexa("ab{Down}cd{^B}{BS}");
  EXPECT_EQ(line(1), "abcd");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{3, 14}));

  run = runVexa("ab{^B}{BS}");
  EXPECT_EQ(line(1), "ab");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 14}));
}

TEST(Editor, DelDeletesUnderTheCursorButNeverJoins) {
  VexaRun run = runVexa("abc{^B}{Del}");
  EXPECT_EQ(line(1), "bc");
  expectLinesShown(run);
  run = runVexa("abc{Down}d{Up}{^E}{Del}");
  EXPECT_EQ(line(1), "abc");
  EXPECT_EQ(line(2), "d");
}

TEST(Editor, EnterSplitsAndMovesLinesDown) {
  std::string script = "l1{Enter}l2{Enter}l3x{Enter}";
  for (int k = 4; k <= 9; ++k) script += "l" + std::to_string(k) + "{Enter}";
  // Lines l1..l9 (line 3 "l3x"); split line 3 before the x with line 10 empty: no question.
  VexaRun run = runVexa(script + "{Up*7}{^E}{Left}{Enter}");
  EXPECT_EQ(line(3), "l3");
  EXPECT_EQ(line(4), "x");
  EXPECT_EQ(line(5), "l4");
  EXPECT_EQ(line(10), "l9");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 17}));
  expectLinesShown(run);

  // Line 10 now holds l9: the next split asks first.
  run = runVexa(script + "{Up*7}{^E}{Left}{Enter}{Up}{Enter}");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "WARNING: You will lose line 10.  Ok? (Y/N) :");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
  run = runVexa(script + "{Up*7}{^E}{Left}{Enter}{Up}{Enter}qn");
  EXPECT_EQ(line(10), "l9");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  run = runVexa(script + "{Up*7}{^E}{Left}{Enter}{Up}{Enter}y");
  EXPECT_EQ(line(3), "");  // split at column 1: all of "l3" moves down
  EXPECT_EQ(line(4), "l3");
  EXPECT_EQ(line(10), "l8");
  expectLinesShown(run);
}

TEST(Editor, EnterOnLineTenDoesNothing) {
  const VexaRun run = runVexa("{Down*9}ab{Left}{Enter}");
  EXPECT_EQ(line(10), "ab");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{2, 23}));
}

TEST(Editor, MovementKeys) {
  struct Case {
    const char* keys;
    CursorPos cursor;
  };
  // Line 1 "abcdef", line 2 "gh", line 3 "ijklm", the rest empty; the cursor starts after "m".
  const std::string setup = "abcdef{Enter}gh{Enter}ijklm";
  const Case cases[] = {
      {"", {6, 16}},
      {"{Home}", {1, 14}},
      {"{Home}{End}", {6, 16}},
      {"{Up}", {3, 15}},  // column cut to the end of "gh"
      {"{Up}{Up}", {3, 14}},
      {"{Down}", {1, 17}},
      {"{Home}{Left}", {7, 14}},  // from column 1 of line 1 to its end
      {"{^B}{Left}", {3, 15}},    // to the end of the previous line
      {"{Home}{Right*6}", {7, 14}},
      {"{Home}{Right*7}", {1, 15}},  // past the end wraps to the next line
      {"{Down*9}{Down}", {1, 23}},
      {"{Home}{Up}", {1, 14}},
      {"{^B}", {1, 16}},
      {"{^B}{^E}", {6, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const VexaRun run = runVexa(setup + c.keys);
    EXPECT_EQ(cursorAt(run.screen), c.cursor);
  }
  EXPECT_EQ(cursorAt(runVexa("{End}").screen), (CursorPos{1, 14}));
}

TEST(Editor, LineNumberFollowsTheCursor) {
  VexaRun run = runVexa("a{Enter}b{Enter}c");
  EXPECT_EQ(rowText(run.screen, 13, 45, 47), "3  ");
  run = runVexa("{Down*9}");
  EXPECT_EQ(rowText(run.screen, 13, 45, 47), "10 ");
  run = runVexa("{Down*9}{Up*8}");
  EXPECT_EQ(rowText(run.screen, 13, 45, 47), "2  ");
}

TEST(Editor, FindCharacterAndRepeat) {
  // "(a+(b))" on line 1 and "(c" on line 2.
  const std::string setup = "(a+(b)){Enter}(c{Home}";
  VexaRun run = runVexa(setup + "{^F}(");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{4, 14}));
  run = runVexa(setup + "{^F}((");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 15}));  // the search goes on to the next line
  run = runVexa(setup + "{^F}(((");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 23}));  // none left: past the end of line 10
  EXPECT_EQ(line(1), "(a+(b))");
  run = runVexa(setup + "{^F}({Right}(");
  EXPECT_EQ(line(1), "(a+((b))");  // another key ends the repeating: '(' is typed again
  run = runVexa(setup + "{^F} ");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 14}));
  run = runVexa(setup + "{^F}B");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{5, 14}));
}

TEST(Editor, CompressRemovesBlanksIntoPiecesOf78) {
  VexaRun run = runVexa("a + b{Enter}* c{Home}{^J}");
  EXPECT_EQ(line(1), "a+b*c");
  EXPECT_EQ(line(2), "");
  expectLinesShown(run);

  run = runVexa(std::string(60, 'a') + "{Enter}" + std::string(60, 'b') + "{Home}{^J}");
  EXPECT_EQ(line(1), std::string(60, 'a') + std::string(18, 'b'));
  EXPECT_EQ(line(2), std::string(42, 'b'));

  run = runVexa("q{Enter}x y{^J}");  // only from the current line on
  EXPECT_EQ(line(1), "q");
  EXPECT_EQ(line(2), "xy");
}

TEST(Editor, DeleteLineMovesTheRestUp) {
  VexaRun run = runVexa("l1{Enter}l2{Enter}l3{Up}{^X}");
  EXPECT_EQ(line(1), "l1");
  EXPECT_EQ(line(2), "l3");
  EXPECT_EQ(line(3), "");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 15}));
  expectLinesShown(run);

  run = runVexa("l1{Down*9}last{^X}");
  EXPECT_EQ(line(10), "");
  EXPECT_EQ(line(1), "l1");
  expectLinesShown(run);
}

}  // namespace
}  // namespace vexa::testing
