// Numeric fields and the prompt editor.
#include "screen/fields.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_device.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::screen {
namespace {

using testing::attrAt;
using testing::cursorAt;
using testing::keys;
using testing::rowText;

class FieldsTest : public ::testing::Test {
 protected:
  void attach(std::string_view script) { device_ = &testing::attachScript(script); }
  void SetUp() override {
    field.column = 10;
    field.row = 4;
    field.width = 15;
    field.replaceFirst = true;
    field.editAttr = 0x30;
    field.doneAttr = 3;
  }
  Real real(Real value, Real minimum, Real maximum, std::string_view script) {
    attach(script);
    readReal(value, minimum, maximum, format, true, field, insertMode, end);
    return value;
  }
  std::int16_t integer(std::int16_t value, std::int16_t minimum, std::int16_t maximum,
                       std::string_view script) {
    attach(script);
    return readInt(value, minimum, maximum, field, insertMode, end);
  }

  NumberField field;
  core::RealFormat format{core::RealKind::Auto, 4};
  bool insertMode = true;
  platform::Key end;
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(FieldsTest, ReadRealConvertsAndClamps) {
  struct Case {
    Real value, minimum, maximum;
    const char* script;
    Real result;
  };
  const Case cases[] = {
      {5, 1, 9, "12{Enter}", 9},     {5, 1, 9, "0{Enter}", 1},
      {5, 1, 9, "7.5{Enter}", 7.5},  {5, 0, 0, "-{Enter}", 0},  // no number: 0
      {5, 0, 0, "1e99{Enter}", 0},                              // beyond the range of a real: 0
      {5, 0, 0, "-.5{Enter}", -0.5},                            // repaired before the conversion
      {5, 0, 0, "{Enter}", 5},                                  // untouched
      {5, -3, 0, "{^Y}{Enter}", 0},  // only the minimum given: 0 lies above it
      {5, 2, 0, "1{Enter}", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(real(c.value, c.minimum, c.maximum, c.script), c.result);
  }
}

TEST_F(FieldsTest, ReadRealShowsTheResultFormattedInTheDoneAttribute) {
  real(3.14159, 1, 9, "123456{Enter}");
  // The field starts at column 10 with its left mark; the value follows at column 11, blanks
  // covering what was typed.
  EXPECT_EQ(rowText(screen(), 4, 11, 18), "9       ");
  EXPECT_EQ(attrAt(screen(), 11, 4), 3);
  // Before the first key the value was shown in the edit attribute, cursor on its first digit.
  attach("");
  Real value = 3.14159;
  EXPECT_THROW(readReal(value, 0, 0, format, true, field, insertMode, end), platform::ScriptEnded);
  EXPECT_EQ(rowText(device_->shown(), 4, 10, 17), " 3.1416 ");
  EXPECT_EQ(attrAt(device_->shown(), 11, 4), 0x30);
  EXPECT_EQ(cursorAt(device_->shown()), (testing::CursorPos{11, 4}));
}

TEST_F(FieldsTest, ReadRealReportsTheLeaveKey) {
  constexpr platform::Key kLeave[] = {platform::Key{'*'}, platform::key::Up};
  field.leaveKeys = kLeave;
  EXPECT_EQ(real(1, 0, 0, "4{Up}"), 4);
  EXPECT_TRUE(end.extended());
  EXPECT_EQ(end, platform::key::Up);
  EXPECT_EQ(real(1, 0, 0, "4*"), 4);
  EXPECT_EQ(end, platform::Key{'*'});
  EXPECT_FALSE(end.extended());
}

TEST_F(FieldsTest, AnUntouchedFieldKeepsItsValueToTheLastDigit) {
  // Shown as 3.1416, passed through with Enter or a leave key: not rounded to what is shown.
  constexpr platform::Key kLeave[] = {platform::key::Down};
  field.leaveKeys = kLeave;
  EXPECT_EQ(real(3.14159265358979, 0, 0, "{Enter}"), 3.14159265358979);
  EXPECT_EQ(real(3.14159265358979, 0, 0, "{Home}{Right}{Down}"), 3.14159265358979);
  EXPECT_EQ(real(3.14159265358979, 0, 0, "3.1417{Enter}"), 3.1417);  // typed: what was typed
  EXPECT_EQ(real(20, 1, 9, "{Enter}"), 9);                           // limits still apply
  // An integer wider than its field is not cut by passing through.
  field.width = 2;
  EXPECT_EQ(integer(150, 0, 0, "{Enter}"), 150);
  EXPECT_EQ(integer(150, 1, 99, "{Enter}"), 99);
}

TEST_F(FieldsTest, ReadRealKeepsAValueLongerThanItsField) {
  // 1.23456789e-5 in Auto with 9 decimals is 13 characters; the field shows its first 10.
  field.width = 10;
  format = {core::RealKind::Auto, 9};
  EXPECT_DOUBLE_EQ(real(1.23456789e-5, 0, 0, "{Enter}"), 1.23456789e-5);
  EXPECT_DOUBLE_EQ(real(1.23456789e-5, 0, 0, "{Right}{Enter}"), 1.23456789e-5);
  EXPECT_EQ(rowText(screen(), 4, 11, 24), "1.23456789e-5 ");
  // What the user changed counts as typed, within the field.
  EXPECT_DOUBLE_EQ(real(1.23456789e-5, 0, 0, "{End}{BS}{Enter}"), 1.2345678);
  EXPECT_DOUBLE_EQ(real(1.23456789e-5, 0, 0, "2{Enter}"), 2);
}

TEST_F(FieldsTest, FieldOffTheScreenStandsAtTheCursor) {
  field.column = 0;
  field.row = 30;
  attach("{Enter}");
  gotoXY(20, 7);
  Real value = 2;
  readReal(value, 0, 0, format, true, field, insertMode, end);
  EXPECT_EQ(rowText(screen(), 7, 20, 22), " 2 ");
}

TEST_F(FieldsTest, ReadIntClampsToTheDefaultLimits) {
  struct Case {
    std::int16_t value, minimum, maximum;
    const char* script;
    std::int16_t result;
  };
  const Case cases[] = {
      {1, 0, 0, "99999{Enter}", 32767},
      {1, 0, 0, "-40000{Enter}", -32766},
      {1, 0, 0, "-32768{Enter}", -32766},
      {1, 0, 0, "--5{Enter}", 0},  // no number
      {1, 0, 0, "{Enter}", 1},
      {1, 1, 10, "0{Enter}", 1},
      {1, 1, 10, "11{Enter}", 10},
      {1, 1, 10, "-{Enter}", 1},  // no number: 0, then the minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(integer(c.value, c.minimum, c.maximum, c.script), c.result);
  }
  // Only digits and the minus sign can be typed.
  EXPECT_EQ(integer(1, 0, 0, "2x.5{Enter}"), 25);
  EXPECT_EQ(device_->beeps().size(), 2u);
  EXPECT_EQ(rowText(screen(), 4, 11, 13), "25 ");
}

class PromptTest : public FieldsTest {
 protected:
  bool prompt(std::string& text, int maxLength, std::string_view script) {
    attach(script);
    gotoXY(5, 2);
    return promptEdit(text, maxLength);
  }
};

TEST_F(PromptTest, EditsAtTheCursorAndStopsAtTheLength) {
  std::string text;
  EXPECT_TRUE(prompt(text, 3, "abcd{Enter}"));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(rowText(screen(), 2, 5, 8), "abc ");
  text = "old";
  EXPECT_TRUE(prompt(text, 10, "n{Enter}"));  // the first printable key replaces the text
  EXPECT_EQ(text, "n");
  EXPECT_EQ(rowText(screen(), 2, 5, 8), "n   ");
  text = "old";
  EXPECT_TRUE(prompt(text, 10, "{Home}n{Enter}"));  // any first key ends that rule
  EXPECT_EQ(text, "nold");
}

TEST_F(PromptTest, ControlKeys) {
  struct Case {
    const char* script;
    const char* result;
  };
  const Case cases[] = {
      {"{Home}{^G}{Enter}", "bcdefghijklm"},
      {"{BS}{Enter}", "abcdefghijkl"},
      {"{Home}{Right}{^Q}y{Enter}", "a"},
      {"{Home}{Right}{^Q}{^Y}{Enter}", "a"},
      {"{BS}{^Q}L{Enter}", "abcdefghijklm"},
      {"{Home}{^T}{Enter}", "klm"},
      {"{^Y}{Enter}", ""},
      {"{BS}{BS}{^U}{Enter}", "abcdefghijklm"},
      {"{Home}{Ctrl-Right}x{Enter}", "abcdefghijxklm"},
      {"{Ctrl-Left}{Ctrl-Left}x{Enter}", "xabcdefghijklm"},
      {"{Home}{Left}{Del}{Enter}", "bcdefghijklm"},  // the cursor never goes before 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string text = "abcdefghijklm";
    EXPECT_TRUE(prompt(text, 20, c.script));
    EXPECT_EQ(text, c.result);
  }
}

TEST_F(PromptTest, EscBringsBackTheText) {
  std::string text = "keep";
  EXPECT_FALSE(prompt(text, 10, "xyz{Esc}"));
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(rowText(screen(), 2, 5, 9), "keep ");
}

TEST_F(PromptTest, PromptIntStaysUntilANumberIsGiven) {
  attach("a1{Enter}");
  gotoXY(5, 2);
  std::int16_t value = 7;
  EXPECT_THROW(promptInt(value, 6), platform::ScriptEnded);
  EXPECT_EQ(rowText(screen(), 2, 5, 10), "0     ");  // shows 0 and waits in the field

  attach("a1{Enter}5{Enter}");
  gotoXY(5, 2);
  EXPECT_TRUE(promptInt(value, 6));
  EXPECT_EQ(value, 5);

  attach("99999{Enter}");
  gotoXY(5, 2);
  EXPECT_TRUE(promptInt(value, 6));
  EXPECT_EQ(value, 32767);

  attach("a{Enter}3{Esc}");
  gotoXY(5, 2);
  EXPECT_FALSE(promptInt(value, 6));
  EXPECT_EQ(value, 32767);
}

}  // namespace
}  // namespace vexa::screen
