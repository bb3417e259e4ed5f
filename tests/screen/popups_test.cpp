// Boxes, screen saves, the message box, the colour picker and the message window.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_device.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/line_edit.h"
#include "screen/popups.h"
#include "screen/screen_save.h"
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

// Runs the boxes, screen saves, message box, colour picker and message window on a headless device
// that is fed scripted keys, and compares cells, attributes and window state. A test attaches its
// script first, then paints a background, then calls the pop-up. What is left after the call is
// read from screen(); what stood there while a pop-up waited for a key is read from
// device_->shown(). The pop-ups share state such as messageRow between calls, and attaching a
// script resets it.
constexpr Key kEnter[] = {key::Enter};

class PopupTest : public ::testing::Test {
 protected:
  // Besides swapping in a new device, this runs initPopups, so message row and pop-up colours go
  // back to their starting values. Set messageRow after calling attach, not before, or the value
  // is lost.
  void attach(std::string_view script, int colours = 16) {
    device_ = &testing::attachScript(script, colours);
    initPopups();
  }
  void SetUp() override { attach(""); }
  // The memory limit is set through a free function and outlives the fixture, so it is lifted here
  // to keep a low limit out of later tests.
  void TearDown() override { platform::setFreeMemoryLimit(std::nullopt); }
  // Fills every row with its own letter in attribute 0x07.
  void fillScreen() {
    // The full window stays open afterwards, so a test that wants a smaller one must set it after
    // this call. Row 1 holds 'A', row 11 'K' and row 25 'Y'.
    setWindow(1, 1, 80, 25);
    for (int r = 1; r <= 25; ++r) writeAt(std::string(80, static_cast<char>('A' + r - 1)), 1, r);
  }
  platform::HeadlessDevice* device_ = nullptr;
};

// ---- drawBox and drawPanel ----

TEST_F(PopupTest, DrawBoxCentresTheTitleLeaningLeft) {
  // Column 3, row 2, then the inside size 10 x 2, so the frame spans columns 3 to 14 and rows 2 to
  // 5. The title leaves 10 - 3 = 7 line characters; the odd one goes right, 3 before and 4 after.
  drawBox("abc", false, 1, 0x1F, 3, 2, 10, 2);
  EXPECT_EQ(rowText(screen(), 2, 3, 14),
            "\xDA\xC4\xC4\xC4"
            "abc"
            "\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(rowText(screen(), 3, 3, 14), "\xB3          \xB3");
  EXPECT_EQ(rowText(screen(), 5, 3, 14), "\xC0" + std::string(10, '\xC4') + "\xD9");
  EXPECT_EQ(attrAt(screen(), 14, 5), 0x1F);
  // A title longer than the box shows its first characters right after the corner.
  drawBox("abcdefghijkl", false, 0, 0x07, 3, 10, 5, 1);
  // Style 0 draws the frame with blanks, so the corners at columns 3 and 9 read as spaces around
  // the five characters that fit.
  EXPECT_EQ(rowText(screen(), 10, 3, 9), " abcde ");
}

TEST_F(PopupTest, DrawBoxSetsTheWindowAndAttributeAndClearsOnRequest) {
  fillScreen();
  // Starts from another attribute, so that 0x4E in textAttr can only have come from drawBox.
  setColour(3);
  drawBox("", true, 2, 0x4E, 10, 5, 20, 3);
  // The window is the inside of the frame: columns 10 + 1 to 10 + 20, rows 5 + 1 to 5 + 3.
  const Window w = currentWindow();
  EXPECT_EQ(w.left, 11);
  EXPECT_EQ(w.top, 6);
  EXPECT_EQ(w.right, 30);
  EXPECT_EQ(w.bottom, 8);
  EXPECT_EQ(textAttr, 0x4E);
  EXPECT_EQ(rowText(screen(), 6, 10, 31), "\xBA" + std::string(20, ' ') + "\xBA");
  EXPECT_EQ(attrAt(screen(), 11, 6), 0x4E);
  // Without clear the inside stays as it was.
  fillScreen();
  drawBox("", false, 2, 0x4E, 10, 5, 20, 3);
  EXPECT_EQ(rowText(screen(), 6, 10, 31), "\xBA" + std::string(20, 'F') + "\xBA");
}

TEST_F(PopupTest, StylesAboveTwoAreDoubleLine) {
  drawBox("", false, 7, 0x07, 1, 1, 2, 1);
  EXPECT_EQ(rowText(screen(), 1, 1, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(rowText(screen(), 2, 1, 4), "\xBA  \xBA");
  EXPECT_EQ(rowText(screen(), 3, 1, 4), "\xC8\xCD\xCD\xBC");
}

TEST_F(PopupTest, DrawPanelArrowsAndMarker) {
  // Marker 2 means the second inside row: 1 + 2 = screen row 3, on the right border. The up arrow
  // takes the top right corner with a blank before it, and the bottom edge stays whole.
  drawPanel("", false, 1, 0x07, 1, 1, 4, 3, kArrowUp, 2);
  EXPECT_EQ(rowText(screen(), 1, 1, 6), "\xDA\xC4\xC4\xC4 \x18");
  EXPECT_EQ(rowText(screen(), 5, 1, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(rowText(screen(), 2, 6, 6), "\xB3");
  EXPECT_EQ(rowText(screen(), 3, 6, 6), "\xFE");
  // With three inside rows the marker 9 becomes 3, which is screen row 1 + 3 = 4.
  drawPanel("", false, 1, 0x07, 1, 1, 4, 3, kArrowDown, 9);  // marker cut to the last row
  EXPECT_EQ(rowText(screen(), 1, 1, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(rowText(screen(), 5, 1, 6), "\xC0\xC4\xC4\xC4 \x19");
  EXPECT_EQ(rowText(screen(), 4, 6, 6), "\xFE");
  drawPanel("abcd", false, 1, 0x07, 1, 1, 4, 3, kArrowsBoth, 0);  // the title covers the blank
  EXPECT_EQ(rowText(screen(), 1, 1, 6),
            "\xDA"
            "abcd\x12");
  // Only the top edge carries the title, so the blank before the arrow still shows at the bottom.
  EXPECT_EQ(rowText(screen(), 5, 1, 6), "\xC0\xC4\xC4\xC4 \x12");
  // Marker 0 puts no marker on the border: all three inside rows keep the plain line.
  EXPECT_EQ(rowText(screen(), 2, 6, 6) + rowText(screen(), 3, 6, 6) + rowText(screen(), 4, 6, 6),
            "\xB3\xB3\xB3");
}

// ---- Screen saves ----

TEST_F(PopupTest, RestoreScreenPutsBackCellsWindowAttributeAndCursor) {
  fillScreen();
  setWindow(5, 5, 40, 20);
  setColour(0x1E);
  gotoXY(3, 4);
  ScreenSave save;
  saveScreen(save);
  ASSERT_FALSE(save.empty());
  // The box changes cells, window and attribute, so each check below fails unless the restore
  // really put that part back.
  drawBox("x", true, 2, 0x70, 1, 1, 60, 20);
  restoreScreenAndFree(save);
  EXPECT_TRUE(save.empty());
  EXPECT_EQ(rowText(screen(), 1), std::string(80, 'A'));
  EXPECT_EQ(rowText(screen(), 10), std::string(80, 'J'));
  EXPECT_EQ(currentWindow().left, 5);
  EXPECT_EQ(currentWindow().bottom, 20);
  EXPECT_EQ(textAttr, 0x1E);
  // The cursor position counts from the window's corner, so these values also depend on the window
  // having been restored.
  EXPECT_EQ(whereX(), 3);
  EXPECT_EQ(whereY(), 4);
}

TEST_F(PopupTest, RestoreOutsideLeavesTheRectangle) {
  fillScreen();
  ScreenSave save;
  saveScreen(save);
  setWindow(1, 1, 80, 25);
  setColour(0x70);
  clearWindow();
  // Differs from the saved full-screen window, so the check at the end can tell an untouched
  // window from a restored one.
  setWindow(2, 2, 3, 3);
  // Both edges belong to the rectangle: columns 10 to 20 are 11 cells, which leaves 9 restored
  // cells to the left and 60 to the right.
  restoreOutside(save, 10, 5, 20, 7);
  EXPECT_EQ(rowText(screen(), 4), std::string(80, 'D'));
  EXPECT_EQ(rowText(screen(), 5),
            std::string(9, 'E') + std::string(11, ' ') + std::string(60, 'E'));
  EXPECT_EQ(rowText(screen(), 7, 9, 21), "G           G");
  EXPECT_EQ(rowText(screen(), 8), std::string(80, 'H'));
  EXPECT_EQ(currentWindow().left, 2);  // window and attribute untouched
  EXPECT_EQ(textAttr, 0x70);
}

TEST_F(PopupTest, RestoreOutsideAnEmptyRectanglePutsBackEverything) {
  fillScreen();
  setWindow(5, 6, 50, 20);
  setColour(0x1E);
  gotoXY(4, 2);
  ScreenSave save;
  saveScreen(save);
  drawBox("", true, 2, 0x70, 10, 5, 20, 3);
  restoreOutside(save, 10, 5, 10, 7);  // left = right: empty
  EXPECT_EQ(rowText(screen(), 6), std::string(80, 'F'));
  EXPECT_EQ(currentWindow().left, 5);
  EXPECT_EQ(currentWindow().top, 6);
  EXPECT_EQ(textAttr, 0x1E);
  // Position (4, 2) in a window starting at (5, 6) is screen column 5 + 4 - 1 = 8 and row 6 + 2 -
  // 1 = 7.
  EXPECT_EQ(cursorAt(screen()), (testing::CursorPos{8, 7}));
}

TEST_F(PopupTest, TooLittleMemoryLeavesTheSaveEmpty) {
  fillScreen();
  // One byte below the need, to pin the limit: the same save works further down with exactly
  // kScreenSaveMemory.
  platform::setFreeMemoryLimit(kScreenSaveMemory - 1);
  ScreenSave save;
  saveScreen(save);
  EXPECT_TRUE(save.empty());
  drawBox("", true, 2, 0x70, 10, 5, 20, 3);
  restoreScreenAndFree(save);
  EXPECT_EQ(rowText(screen(), 6, 11, 12), "  ");  // the pop-up stays
  platform::setFreeMemoryLimit(kScreenSaveMemory);
  saveScreen(save);
  EXPECT_FALSE(save.empty());
}

// ---- messageBox ----

TEST_F(PopupTest, MessageBoxWaitsForItsKeysAndRestoresTheScreen) {
  attach("xq{Esc}");
  fillScreen();
  std::uint8_t border = 0x70;
  std::uint8_t text = 0x74;
  constexpr Key kQ[] = {Key{'Q'}};
  const Key key = messageBox("Hello", kQ, border, text);  // 'x' is not one; 'q' upper-cased is
  EXPECT_EQ(key, Key{'Q'});
  EXPECT_EQ(rowText(screen(), 11), std::string(80, 'K'));
  // The Esc is still unread: the box stopped at the key it matched.
  EXPECT_EQ(device_->keysLeft(), 1u);
  // While it waited: "Hello" in a double frame of width 7 at column (80 - 7) / 2 = 36, row 10.
  EXPECT_EQ(rowText(device_->shown(), 10, 36, 44), "\xC9" + std::string(7, '\xCD') + "\xBB");
  EXPECT_EQ(rowText(device_->shown(), 11, 36, 44), "\xBA Hello \xBA");
  EXPECT_EQ(attrAt(device_->shown(), 36, 11), 0x70);
  EXPECT_EQ(attrAt(device_->shown(), 38, 11), 0x74);
}

TEST_F(PopupTest, MessageBoxWithEscAloneSaysSo) {
  attach("{Esc}");
  std::uint8_t border = 0x70, text = 0x74;
  EXPECT_EQ(messageBox("Stop", kEscOnly, border, text), key::Esc);
  EXPECT_NE(rowText(device_->shown(), 11).find(" Stop  <ESC> "), std::string::npos);
}

TEST_F(PopupTest, MessageBoxWithoutKeysStays) {
  std::uint8_t border = 0x70, text = 0x74;
  // The script is empty here, and reading from it would throw ScriptEnded, so a normal return also
  // shows that no key was awaited.
  EXPECT_EQ(messageBox("Working", {}, border, text), Key{});
  EXPECT_NE(rowText(screen(), 11).find(" Working "), std::string::npos);
}

TEST_F(PopupTest, MessageBoxMovesWithinRowsOneTo23) {
  struct Case {
    const char* script;
    int row;
  };
  const Case cases[] = {
      {"{Down}{Down}{Down}", 13}, {"{PgDn}", 23},     {"{PgDn}{Down}", 23}, {"{PgUp}", 1},
      {"{PgUp}{Up}", 1},          {"{PgDn}{Up}", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case starts from row 10 again because attach resets messageRow; without that the moves
    // would add up across cases.
    attach(std::string(c.script) + "{Enter}");
    fillScreen();
    std::uint8_t border = 0x70, text = 0x74;
    messageBox("Move me", kEnter, border, text);
    EXPECT_EQ(messageRow, c.row);
    // The box stood on its new row, the old place showed the background again.
    EXPECT_EQ(rowText(device_->shown(), c.row + 1, 35, 45), "\xBA Move me \xBA");
    // A box still on row 10 would itself cover row 11, so the background can only be checked there
    // for other rows.
    if (c.row != 10) {
      EXPECT_EQ(rowText(device_->shown(), 11, 35, 45), std::string(11, 'K'));
    }
  }
  // The next box opens where the last one was left.
  attach("{Enter}");
  std::uint8_t border = 0x70, text = 0x74;
  messageRow = 5;
  messageBox("Again", kEnter, border, text);
  EXPECT_EQ(rowText(device_->shown(), 6, 36, 44), "\xBA Again \xBA");
}

TEST_F(PopupTest, F6ColourModeEndsWithADroppedKey) {
  // Enter ends colour mode and is dropped: the box waits for a second Enter.
  attach("{F6}{Enter}");
  fillScreen();
  std::uint8_t border = 0x70, text = 0x74;
  // The box, waiting again after the dropped Enter, runs out of script; that exception is the
  // proof that Enter did not answer it.
  EXPECT_THROW(messageBox("Colours", kEnter, border, text), platform::ScriptEnded);
  EXPECT_EQ(rowText(screen(), 25), std::string(80, 'Y'));  // the colour bar has gone

  // Right recolours the border, Down switches to the text, Ctrl-Right steps its background.
  attach("{F6}{Right}{Down}{Ctrl-Right}{Enter}{Enter}");
  fillScreen();
  EXPECT_EQ(messageBox("Colours", kEnter, border, text), key::Enter);
  // Foreground 0 steps to 1 while background 7 stays.
  EXPECT_EQ(border, 0x71);
  EXPECT_EQ(text, 0x04);  // background 7 wraps to 0
  EXPECT_EQ(rowText(screen(), 25), std::string(80, 'Y'));
}

// ---- pickColour ----

TEST_F(PopupTest, PickColourOnAColourDisplay) {
  struct Case {
    const char* script;
    std::uint8_t attr;
    std::uint8_t result;
  };
  // Plain arrows step the low four bits and wrap from 15 to 0; Ctrl arrows step the background and
  // wrap from 7 to 0. Each leaves the other half alone, and other keys change nothing.
  const Case cases[] = {
      {"{Right}", 0x1F, 0x10},     {"{Left}", 0x10, 0x1F}, {"{Ctrl-Right}", 0x71, 0x01},
      {"{Ctrl-Left}", 0x01, 0x71}, {"{Up}", 0x34, 0x34},   {"x", 0x34, 0x34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    attach(c.script);
    std::uint8_t attr = c.attr;
    const Key key = pickColour(" Lbl", attr);
    EXPECT_EQ(attr, c.result);
    // Holds because the braced names in this table are all cursor keys; a name like {Esc} would
    // give a key that is not extended.
    EXPECT_EQ(key.extended(), c.script[0] == '{');
  }
}

TEST_F(PopupTest, ColourBarShowsTheChoices) {
  attach("x");
  std::uint8_t attr = 0x23;  // foreground 3, background 2
  EXPECT_EQ(pickColour(" Lbl", attr), Key{'x'});
  const std::string bar = rowText(screen(), 25, 1, 42);
  // Foreground n stands at column 9 + n and background n at column 35 + n, so the faces for 3 and
  // 2 are at columns 12 and 37.
  EXPECT_EQ(bar,
            " Lbl  \x1b\x1a\xFA**\x02************  Ctrl-\x1b\x1a \xFA\xDB\x02\xDB\xDB\xDB\xDB\xDB");
  EXPECT_EQ(attrAt(screen(), 1, 25), 0x0F);
  EXPECT_EQ(attrAt(screen(), 9, 25), 0x07);   // the dot for colour 0, not blinking
  EXPECT_EQ(attrAt(screen(), 12, 25), 0x03);  // the face in colour 3
  EXPECT_EQ(attrAt(screen(), 35, 25), 0x07);  // the dot for background 0
  EXPECT_EQ(attrAt(screen(), 37, 25), 0x02);
  EXPECT_EQ(currentWindow().top, 25);
  EXPECT_EQ(screen().cursorRow, 25);  // hidden
  // A foreground of 0 makes the dot blink.
  attach("x");
  attr = 0x20;
  pickColour(" Lbl", attr);
  EXPECT_EQ(attrAt(screen(), 9, 25), 0x87);
}

TEST_F(PopupTest, PickColourOnAMonochromeDisplay) {
  // An attribute outside the monochrome table becomes 0x07 first.
  attach("x", 2);
  std::uint8_t attr = 0x1E;
  pickColour(" Lbl", attr);
  EXPECT_EQ(attr, 0x07);
  // Eight entries from column 9, with the face on the third, 0x07. Blanks follow them.
  EXPECT_EQ(rowText(screen(), 25, 9, 18), "**\x02*****  ");
  // Right and Left walk the table and wrap.
  struct Case {
    const char* script;
    std::uint8_t attr;
    std::uint8_t result;
  };
  // The first element names its type so that the list's element type can be deduced; bare braces
  // alone would not compile.
  for (const Case c : {Case{"{Right}", 0x78, 0x00},
                       {"{Left}", 0x00, 0x78},
                       {"{Right}", 0x0A, 0x70},
                       {"{Ctrl-Right}", 0x09, 0x09}}) {
    SCOPED_TRACE(c.script);
    attach(c.script, 2);
    attr = c.attr;
    pickColour(" Lbl", attr);
    EXPECT_EQ(attr, c.result);
  }
}

// ---- messageWindow ----

TEST_F(PopupTest, MessageWindowSizesItselfAndWaitsForEsc) {
  attach("x{Enter}{F1}{Esc}");
  messageWindow("First line\r\nSecond");
  EXPECT_EQ(device_->keysLeft(), 0u);
  // Lines " First line" and "\nSecond   <Esc>" (the line feed counts a column): width 16.
  const int x = (80 - 16) / 2;
  // Read after the call has returned: unlike messageBox, messageWindow leaves its box on the
  // screen.
  EXPECT_EQ(rowText(screen(), 10, x, x + 17), "\xC9" + std::string(16, '\xCD') + "\xBB");
  EXPECT_EQ(rowText(screen(), 11, x, x + 17), "\xBA First line     \xBA");
  EXPECT_EQ(rowText(screen(), 12, x, x + 17),
            "\xBA"
            "Second   <Esc>  \xBA");
  EXPECT_EQ(rowText(screen(), 13, x, x + 17), "\xC8" + std::string(16, '\xCD') + "\xBC");
  EXPECT_EQ(attrAt(screen(), x + 2, 11), 0x70);
}

TEST_F(PopupTest, MessageWindowIsAtMost76Wide) {
  attach("{Esc}");
  messageWindow(std::string(90, 'm'));
  // 76 inside columns and two borders make 78, so the frame runs from column 2 to 79.
  EXPECT_EQ(rowText(screen(), 10, 1, 2), " \xC9");
  EXPECT_EQ(rowText(screen(), 10, 79, 80), "\xBB ");
  EXPECT_EQ(currentWindow().right - currentWindow().left + 1, 76);
}

TEST_F(PopupTest, PopupStateStartsFromTheDisplay) {
  messageRow = 3;
  initPopups();
  EXPECT_EQ(messageRow, 10);
  EXPECT_EQ(panelRow, 10);
  EXPECT_EQ(messageBorderAttr, 0x70);
  EXPECT_EQ(panelAttr, 0x70);
  EXPECT_EQ(messageTextAttr, 0x74);
  // Two colours instead of sixteen: the text attribute then starts equal to the border's 0x70.
  attach("", 2);
  EXPECT_EQ(messageTextAttr, 0x70);
}

}  // namespace
}  // namespace vexa::screen
