// The console layer: colours on monochrome displays, window output, lines, keys.
#include "screen/console.h"

#include <gtest/gtest.h>

#include "platform/headless_device.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::screen {
namespace {

using testing::keys;
using testing::rowText;

// Each test starts on a 16-colour device with an empty key script. A test that needs keys or
// another number of colours calls attach() again, and device_ then points to the device attached
// last.
class ConsoleTest : public ::testing::Test {
 protected:
  void attach(std::string_view script, int colours = 16) {
    device_ = &testing::attachScript(script, colours);
  }
  void SetUp() override { attach(""); }
  // monochrome is a global of the console layer, so a test that left it set would make isColour()
  // false for the tests after it.
  void TearDown() override { monochrome = false; }
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(ConsoleTest, SetColourMapsForMonochromeDisplays) {
  struct Case {
    int attr;
    std::uint8_t mono;
  };
  // On two colours, a background other than black gives 0x70, as in 0x1E and in 16 (0x10). Without
  // one, a bright foreground such as 12 gives 0x0F and a dim one such as 3 gives 0x07, while 0
  // stays 0. With 16 colours each value passes unchanged.
  for (const Case c : {Case{0x1E, 0x70}, {12, 0x0F}, {3, 0x07}, {0, 0}, {15, 0x0F}, {16, 0x70}}) {
    SCOPED_TRACE(c.attr);
    attach("", 2);
    setColour(c.attr);
    EXPECT_EQ(textAttr, c.mono);
    attach("", 16);
    setColour(c.attr);
    EXPECT_EQ(textAttr, c.attr);
  }
}

TEST_F(ConsoleTest, MonochromeFlagWinsOnAColourDisplay) {
  EXPECT_TRUE(isColour());
  monochrome = true;
  EXPECT_FALSE(isColour());
  setColour(0x1E);
  EXPECT_EQ(textAttr, 0x70);
}

TEST_F(ConsoleTest, AnExtendedKeyIsReadWholeAndLeavesNothingWaiting) {
  attach("{Ctrl-PgUp}a");
  const platform::Key k = readKey();
  EXPECT_TRUE(k.extended());
  EXPECT_EQ(k.scan, 132);
  // Only the 'a' can be waiting here: a second half of the extended key left behind would come out
  // of the next readKey() in its place.
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), platform::Key{'a'});
  EXPECT_FALSE(keyPressed());
}

TEST_F(ConsoleTest, FileExistsNeedsANameAndAReadableFile) {
  EXPECT_FALSE(fileExists(""));
  // A directory exists but is not a file that can be read.
  EXPECT_FALSE(fileExists("."));
  EXPECT_FALSE(fileExists("no such file here"));
  EXPECT_TRUE(fileExists("/proc/self/status"));
}

TEST_F(ConsoleTest, WindowOutputWrapsAndScrollsInsideTheWindow) {
  setColour(3);
  setWindow(10, 5, 14, 6);  // five columns, two rows
  writeText("abcdefghijklm");
  // "abcde" scrolled away, "fghij" is the top row, "klm" the bottom one.
  EXPECT_EQ(rowText(screen(), 5, 10, 14), "fghij");
  EXPECT_EQ(rowText(screen(), 6, 10, 14), "klm  ");
  EXPECT_EQ(whereX(), 4);
  EXPECT_EQ(whereY(), 2);
  EXPECT_EQ(rowText(screen(), 5, 9, 9), " ");  // nothing outside the window
  // The cursor is on the window's bottom row, so the line feed scrolls: "klm" moves up and "fghij"
  // is lost.
  writeText("\r\nz");
  EXPECT_EQ(rowText(screen(), 5, 10, 14), "klm  ");
  EXPECT_EQ(rowText(screen(), 6, 10, 14), "z    ");
}

TEST_F(ConsoleTest, InsertAndDeleteLineMoveTheRowsBelowTheCursor) {
  // Column 1 now holds A to Y down the 25 rows, so the window set next, rows 3 to 6, starts as C,
  // D, E, F.
  for (int r = 1; r <= 25; ++r) writeAt(std::string(1, static_cast<char>('A' + r - 1)), 1, r);
  setWindow(1, 3, 80, 6);
  gotoXY(1, 2);  // screen row 4
  // D and E move down one row and F drops out at the window's bottom, while G on row 7, below the
  // window, stays.
  insertLine();
  EXPECT_EQ(rowText(screen(), 3, 1, 1) + rowText(screen(), 4, 1, 1) + rowText(screen(), 5, 1, 1) +
                rowText(screen(), 6, 1, 1) + rowText(screen(), 7, 1, 1),
            "C DEG");
  // The first call removes the blank row and the second removes D. E ends on row 4, and blanks,
  // not G, fill the rows from below.
  deleteLine();
  deleteLine();
  EXPECT_EQ(rowText(screen(), 4, 1, 1) + rowText(screen(), 5, 1, 1) + rowText(screen(), 6, 1, 1),
            "E  ");
}

TEST_F(ConsoleTest, WriteAtUsesWindowCoordinatesAndKeepsTheCursor) {
  setWindow(5, 5, 20, 10);
  gotoXY(2, 2);
  setColour(14);
  // Column 3, row 1 of a window that starts at (5, 5) is screen column 7, row 5.
  writeAt("hi", 3, 1);
  EXPECT_EQ(rowText(screen(), 5, 7, 8), "hi");
  EXPECT_EQ(testing::attrAt(screen(), 7, 5), 14);
  EXPECT_EQ(whereX(), 2);
  EXPECT_EQ(whereY(), 2);
}

TEST_F(ConsoleTest, WriteRowFromBlanksTheRestUnlessTheTextReachesTheEdge) {
  setWindow(1, 1, 10, 10);
  writeAt("xxxxxxxxxx", 1, 2);
  writeRowFrom("ab", 3, 2);
  EXPECT_EQ(rowText(screen(), 2, 1, 10), "xxab      ");
  EXPECT_EQ(whereX(), 5);
  EXPECT_EQ(whereY(), 2);
  // Up to the window's right edge: nothing left to blank, the cursor and its row stay.
  writeAt("yyyyyyyyyy", 1, 1);
  gotoXY(1, 1);
  writeRowFrom("abcd", 7, 3);
  EXPECT_EQ(rowText(screen(), 3, 7, 10), "abcd");
  EXPECT_EQ(rowText(screen(), 1, 1, 10), "yyyyyyyyyy");
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 1);
}

TEST(ConsoleText, RightAlignedPadsAndCutMarkedMarksTheCut) {
  EXPECT_EQ(rightAligned("ab", 5), "   ab");
  EXPECT_EQ(rightAligned("abcdef", 5), "abcdef");
  EXPECT_EQ(cutMarked("abcdef", 6), "abcdef");
  // The mark takes the place of the last character kept, so the result is still six wide. At width
  // 0 not even the mark fits.
  EXPECT_EQ(cutMarked("abcdefg", 6), "abcde\xAF");
  EXPECT_EQ(cutMarked("abc", 0), "");
}

TEST_F(ConsoleTest, GotoOutsideTheWindowIsIgnoredAndHideCursorLeavesTheScreen) {
  setWindow(1, 1, 10, 10);
  gotoXY(3, 4);
  // Column 11 is one past the edge. The whole call is dropped, so the valid row 1 is not taken
  // either.
  gotoXY(11, 1);
  EXPECT_EQ(whereX(), 3);
  EXPECT_EQ(whereY(), 4);
  hideCursor();
  EXPECT_EQ(screen().cursorRow, 25);
}

TEST_F(ConsoleTest, ClearScreenTakesTheAttributeUnmappedAndParksTheCursor) {
  setWindow(2, 2, 5, 5);
  clearScreen(0x1E);
  EXPECT_EQ(textAttr, 0x1E);
  // The far corner lies outside the 2 to 5 window, which shows that the clearing is not confined
  // to it.
  EXPECT_EQ(testing::attrAt(screen(), 80, 25), 0x1E);
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 24);
}

TEST_F(ConsoleTest, WaitAnyKeyPromptsAndClearsItsLine) {
  attach("{F1}");
  gotoXY(5, 3);
  waitAnyKey();
  EXPECT_EQ(rowText(screen(), 3, 1, 30), std::string(30, ' '));
  EXPECT_EQ(whereX(), 1);
  EXPECT_FALSE(keyPressed());
}

TEST_F(ConsoleTest, ReadLineEchoesAndHonoursBackspace) {
  // The backspace removes the b, and F1 adds nothing to the text or the echo.
  attach("ab{BS}c{F1}d{Enter}");
  gotoXY(1, 1);
  EXPECT_EQ(readLine(), "acd");
  EXPECT_EQ(rowText(screen(), 1, 1, 4), "acd ");
}

TEST_F(ConsoleTest, PollsPresentAtMostEvery16Milliseconds) {
  // Polling does not consume the q; it stays queued for the readKey() near the end, which would
  // otherwise have no key to return.
  attach("q");
  EXPECT_FALSE(device_->presents());
  keyPressed();  // the first poll shows the screen
  EXPECT_EQ(device_->presents(), 1);
  writeAt("busy", 1, 1);
  for (int i = 0; i < 1000; ++i) keyPressed();  // a search polling within one instant
  EXPECT_EQ(device_->presents(), 1);
  // The device's own delay moves the clock without showing a frame, unlike the console's delay()
  // used below.
  device_->delay(15);
  keyPressed();
  EXPECT_EQ(device_->presents(), 1);  // 15 ms after the last frame: not yet
  device_->delay(1);
  keyPressed();
  EXPECT_EQ(device_->presents(), 2);
  EXPECT_EQ(rowText(device_->shown(), 1, 1, 4), "busy");
  writeAt("done", 1, 1);
  present();  // an explicit present, a delay and a key wait always show the frame at once
  EXPECT_EQ(device_->presents(), 3);
  delay(0);
  EXPECT_EQ(device_->presents(), 4);
  readKey();
  EXPECT_EQ(device_->presents(), 5);
  EXPECT_EQ(rowText(device_->shown(), 1, 1, 4), "done");
  // No time has passed since readKey() showed its frame, so this poll adds none.
  keyPressed();
  EXPECT_EQ(device_->presents(), 5);
}

}  // namespace
}  // namespace vexa::screen
