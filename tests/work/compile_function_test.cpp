// The command-level compile on the headless device: the syntax error on the message row, the
// key that answers it, and the editor cursor at the error.
#include "work/compile_function.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_device.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::work {

using fit::problem;
namespace {

using testing::attrAt;
using testing::cursorAt;
using testing::CursorPos;
using testing::keys;
using testing::rowText;
using testing::rowTrimmed;

class CompileCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = &testing::attachScript("{Down}x");
    screen::setWindow(1, 1, 80, 25);
    fit::resetProblem(problem);
  }

  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(CompileCommand, SyntaxErrorIsShownAnsweredAndPointedAt) {
  problem.functionLines[0] = "a*x+";
  problem.functionLines[1] = "  sin*x";
  EXPECT_FALSE(compileFunction());

  // While it waited for the key the message stood on row 11 in colour 14, the cursor on the
  // blank after "Any key...".
  const auto& shown = device_->shown();
  EXPECT_EQ(rowTrimmed(shown, 11), "SYNTAX ERROR : '(' expected    Any key...");
  EXPECT_EQ(attrAt(shown, 1, 11), 0x0E);
  EXPECT_EQ(cursorAt(shown), (CursorPos{42, 11}));

  // The extended key was read whole; the next key is still waiting.
  EXPECT_EQ(device_->keysLeft(), 1u);
  EXPECT_EQ(rowTrimmed(screen::screen(), 11), "");
  EXPECT_EQ(screen::textAttr, 0x03);
  // The cursor is on the '*' of line 2: screen row 15, column 6.
  EXPECT_EQ(cursorAt(screen::screen()), (CursorPos{6, 15}));
  // The name met before the error is in the table.
  EXPECT_EQ(problem.constantCount, 1);
  EXPECT_EQ(problem.constants[1].name, "a");
}

TEST_F(CompileCommand, EmptyFunctionPointsAtTheFirstLine) {
  int errorCode = 0;
  EXPECT_FALSE(compileFunction(problem.functionLines, errorCode));
  EXPECT_EQ(errorCode, fit::kNoFunction);
  EXPECT_EQ(rowTrimmed(device_->shown(), 11), "SYNTAX ERROR : No function    Any key...");
  EXPECT_EQ(cursorAt(screen::screen()), (CursorPos{1, 14}));
}

TEST_F(CompileCommand, SuccessClearsTheMessageRowAndLeavesCursorAndColour) {
  screen::writeAt("an old message", 1, 11);
  screen::gotoXY(30, 5);
  screen::setColour(12);
  problem.functionLines[0] = "a*exp(b*x)";
  const std::optional<fit::Program> program = compileFunction();
  ASSERT_TRUE(program);
  EXPECT_EQ(fit::disassemble(*program), "c1 c2 x * exp *");
  EXPECT_EQ(rowText(screen::screen(), 11), std::string(80, ' '));
  EXPECT_EQ(attrAt(screen::screen(), 1, 11), 0x03);
  EXPECT_EQ(cursorAt(screen::screen()), (CursorPos{30, 5}));
  EXPECT_EQ(screen::textAttr, 0x0C);
  EXPECT_EQ(device_->keysLeft(), 2u);  // no key was read
}

}  // namespace
}  // namespace vexa::work
