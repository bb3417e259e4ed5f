// The one-line field editor: typing in both modes, the word keys, scrolling, leave keys.
#include "screen/line_edit.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_device.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::screen {
namespace {

using platform::Key;
using testing::attrAt;
using testing::cursorAt;
using testing::keys;
using testing::rowText;
namespace key = platform::key;

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz ,";

struct Outcome {
  std::string text;
  int cursor;
  int scroll;
  Key end;
  std::size_t beeps;
};

class LineEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options.allowed = kLetters;
    options.column = 5;
    options.row = 3;
    options.maxLength = 20;
    options.width = 20;
  }
  // Runs one lineEdit over text with the keys of script.
  Outcome edit(std::string text, std::string_view script, int cursor = 1, int scroll = 1) {
    device_ = &testing::attachScript(script);
    const Key end = lineEdit(text, options, insertMode, cursor, scroll);
    return {text, cursor, scroll, end, device_->beeps().size()};
  }

  LineEditOptions options;
  bool insertMode = true;
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(LineEditTest, DelimitersAreTheBlankAndThePunctuation) {
  EXPECT_EQ(kWordDelimiters.size(), 33u);
  for (char c : std::string_view("`~!@#$%^&*()-_+=|\\{[}]:;\"'<,>.?/ "))
    EXPECT_NE(kWordDelimiters.find(c), std::string_view::npos) << c;
  EXPECT_EQ(kWordDelimiters.find('a'), std::string_view::npos);
}

TEST_F(LineEditTest, CtrlTDeletesToTheNextWord) {
  struct Case {
    const char* text;
    int cursor;
    const char* result;
  };
  const Case cases[] = {
      {"abc def", 1, "def"},    {"abc, def", 1, ", def"},  // a delimiter other than a blank stays
      {", def", 1, "def"},       // on a delimiter: it and the blanks after it
      {"abc   def", 2, "adef"},  // the rest of the word and every blank after it
      {"abc", 4, "abc"},         // after the last character: nothing
      {"abc", 2, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Outcome out = edit(c.text, "{^T}{Enter}", c.cursor);
    EXPECT_EQ(out.text, c.result);
    EXPECT_EQ(out.cursor, c.cursor);
    EXPECT_EQ(out.beeps, 0u);
  }
}

TEST_F(LineEditTest, WordMovesStopAtWordStarts) {
  struct Case {
    const char* text;
    int cursor;
    const char* script;
    int result;
  };
  const Case cases[] = {
      {"abc def", 7, "{Ctrl-Right}", 7},  // on the last character: nothing
      {"abc def", 1, "{Ctrl-Right}", 5},
      {"ab,, cd", 1, "{Ctrl-Right}", 6},  // over every delimiter after the word
      {"abc", 1, "{Ctrl-Right}", 4},      // no delimiter: after the end
      {" abc", 2, "{Ctrl-Left}", 1},      // stops at position 1 on a blank
      {"ab cd", 6, "{Ctrl-Left}", 4},
      {"ab cd", 4, "{Ctrl-Left}", 1},
      {"ab  cd", 5, "{Ctrl-Left}", 1},  // blanks before the cursor are passed first
      {"ab cd", 1, "{Ctrl-Left}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.script);
    const Outcome out = edit(c.text, std::string(c.script) + "{Enter}", c.cursor);
    EXPECT_EQ(out.cursor, c.result);
    EXPECT_EQ(out.text, c.text);
  }
}

TEST_F(LineEditTest, CursorAndDeletionKeys) {
  struct Case {
    const char* script;
    int cursor;
    const char* text;
    int resultCursor;
  };
  const Case cases[] = {
      {"{End}", 1, "abcdef", 7},   {"{Home}", 4, "abcdef", 1}, {"{Left}", 1, "abcdef", 1},
      {"{Right}", 7, "abcdef", 7}, {"{Del}", 2, "acdef", 2},   {"{Del}", 7, "abcdef", 7},
      {"{^G}", 1, "bcdef", 1},     {"{BS}", 3, "acdef", 2},    {"{BS}", 1, "abcdef", 1},
      {"{^Y}", 4, "", 1},          {"xy{^U}", 4, "abcdef", 1}, {"xy{Esc}", 4, "abcdef", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome out = edit("abcdef", std::string(c.script) + "{Enter}", c.cursor);
    EXPECT_EQ(out.text, c.text);
    EXPECT_EQ(out.cursor, c.resultCursor);
    EXPECT_EQ(out.beeps, 0u);
  }
}

TEST_F(LineEditTest, ReplaceFirstTakesOnlyTheFirstKey) {
  options.allowed = "-0.123456789eE+";
  options.replaceFirst = true;
  Outcome out = edit("3.1416", "7{Enter}");
  EXPECT_EQ(out.text, "7");
  EXPECT_EQ(out.cursor, 2);
  out = edit("3.1416", "78{Enter}");
  EXPECT_EQ(out.text, "78");
  // A cursor key first cancels the replacement; so does a key that is refused.
  out = edit("3.1416", "{Right}7{Enter}");
  EXPECT_EQ(out.text, "37.1416");
  out = edit("3.1416", "x7{Enter}");
  EXPECT_EQ(out.text, "73.1416");
  EXPECT_EQ(out.beeps, 1u);
}

TEST_F(LineEditTest, FullTextBeepsInBothModes) {
  options.maxLength = 3;
  // Insert: the cursor stays, or moves from after the end onto the last character.
  Outcome out = edit("abc", "x{Enter}", 2);
  EXPECT_EQ(out.text, "abc");
  EXPECT_EQ(out.cursor, 2);
  EXPECT_EQ(out.beeps, 1u);
  out = edit("abc", "x{Enter}", 4);
  EXPECT_EQ(out.text, "abc");
  EXPECT_EQ(out.cursor, 3);
  EXPECT_EQ(out.beeps, 1u);
  // Typeover: after the end of a full text nothing changes; inside it the character is replaced.
  insertMode = false;
  out = edit("abc", "x{Enter}", 4);
  EXPECT_EQ(out.text, "abc");
  EXPECT_EQ(out.cursor, 4);
  EXPECT_EQ(out.beeps, 1u);
  out = edit("abc", "x{Enter}", 2);
  EXPECT_EQ(out.text, "axc");
  EXPECT_EQ(out.cursor, 3);
  EXPECT_EQ(out.beeps, 0u);
  // Typing the last character that fits leaves the cursor on it.
  out = edit("ab", "x{Enter}", 3);
  EXPECT_EQ(out.text, "abx");
  EXPECT_EQ(out.cursor, 3);
}

TEST_F(LineEditTest, InsKeepsItsNewModeAfterTheEdit) {
  const Outcome out = edit("abc", "{Ins}z{Enter}");
  EXPECT_FALSE(insertMode);
  EXPECT_EQ(out.text, "zbc");
  edit("abc", "{Ins}{Enter}");
  EXPECT_TRUE(insertMode);
}

TEST_F(LineEditTest, RefusedKeysBeepAndChangeNothing) {
  options.allowed = "0123456789";
  const Outcome out = edit("12", "x{F5}{^B}{Ctrl-Home}{Enter}");
  EXPECT_EQ(out.text, "12");
  EXPECT_EQ(out.beeps, 4u);
}

TEST_F(LineEditTest, FieldScrollsWithTheLeftMark) {
  options.width = 10;
  const Outcome out = edit("", "abcdefghij{Enter}");
  EXPECT_EQ(out.scroll, 2);
  EXPECT_EQ(out.cursor, 11);
  // Left mark at column 5, characters 2..10 and a blank, no right mark.
  EXPECT_EQ(rowText(screen(), 3, 5, 16),
            "\x1b"
            "bcdefghij  ");
  EXPECT_EQ(cursorAt(screen()), (testing::CursorPos{15, 3}));  // the last visible column

  // Back at the start, the hidden end shows the right mark.
  const Outcome home = edit("abcdefghijklmno", "{Home}{Enter}", 12, 6);
  EXPECT_EQ(home.scroll, 1);
  EXPECT_EQ(rowText(screen(), 3, 5, 16), " abcdefghij\x1a");
  EXPECT_EQ(cursorAt(screen()), (testing::CursorPos{6, 3}));
}

TEST_F(LineEditTest, EntryValuesAreBroughtIntoRange) {
  options.width = 5;
  options.maxLength = 5;
  // The text is cut to maxLength, the cursor brought inside, scroll 1 for a field that fits.
  Outcome out = edit("abcdefgh", "{Enter}", 0, 4);
  EXPECT_EQ(out.text, "abcde");
  EXPECT_EQ(out.cursor, 1);
  EXPECT_EQ(out.scroll, 1);
  out = edit("abc", "{Enter}", 9);
  EXPECT_EQ(out.cursor, 4);
  // Ctrl-U brings back the text as it came, before the cut.
  out = edit("abcdefgh", "{^Y}{^U}{Enter}");
  EXPECT_EQ(out.text, "abcdefgh");
}

TEST_F(LineEditTest, EscRestoresUnlessItIsALeaveKey) {
  Outcome out = edit("abc", "xy{Esc}{Enter}");
  EXPECT_EQ(out.text, "abc");
  EXPECT_EQ(out.end, key::Enter);
  options.leaveKeys = kEscOnly;
  out = edit("abc", "xy{Esc}");
  EXPECT_EQ(out.text, "xyabc");
  EXPECT_EQ(out.end, key::Esc);
  EXPECT_FALSE(out.end.extended());
}

TEST_F(LineEditTest, LeaveKeysEndTheEditWithoutActing) {
  constexpr Key kLeave[] = {Key{'*'}, Key{'a'}, key::Up, key::Del};
  options.leaveKeys = kLeave;
  Outcome out = edit("bcd", "xa");  // 'a' is allowed but leaves: it is not typed
  EXPECT_EQ(out.text, "xbcd");
  EXPECT_EQ(out.end, Key{'a'});
  out = edit("bcd", "{Del}");
  EXPECT_EQ(out.text, "bcd");
  EXPECT_TRUE(out.end.extended());
  EXPECT_EQ(out.end, key::Del);
  EXPECT_EQ(lastEditKey, key::Del);
  out = edit("bcd", "{Down}*");
  EXPECT_EQ(out.end, Key{'*'});
  EXPECT_EQ(out.beeps, 1u);  // Down is no key of the editor
}

TEST_F(LineEditTest, EmptyAllowedOnlyDrawsTheField) {
  options.editAttr = 0x30;
  options.doneAttr = 0x1E;
  options.allowed = "";
  lastEditKey = Key{42};
  const Outcome out = edit("xyz", "");  // no keys: reading one would end the run
  EXPECT_EQ(out.end, Key{42});
  EXPECT_EQ(rowText(screen(), 3, 6, 8), "xyz");
  EXPECT_EQ(attrAt(screen(), 6, 3), 0x1E);
  EXPECT_EQ(textAttr, 0x1E);
}

TEST_F(LineEditTest, AttributesAndCounter) {
  options.editAttr = 0x30;
  options.doneAttr = 0x1E;
  options.counterColumn = 70;
  options.counterRow = 1;
  options.counterAttr = 0x0E;
  edit("abc", "{Right}{Right}{Enter}");
  EXPECT_EQ(rowText(device_->shown(), 1, 70, 72), "3  ");
  EXPECT_EQ(attrAt(device_->shown(), 6, 3), 0x30);  // while editing
  EXPECT_EQ(attrAt(screen(), 6, 3), 0x1E);          // once done
  EXPECT_EQ(attrAt(screen(), 70, 1), 0x0E);
  // A counter column beyond 75 shows nothing.
  options.counterColumn = 76;
  edit("abc", "{Enter}");
  EXPECT_EQ(rowText(screen(), 1, 76, 78), "   ");
}

}  // namespace
}  // namespace vexa::screen
