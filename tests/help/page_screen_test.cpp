// A help page on the screen: the frame with its arrows and position marker, the work buffer
// copied into the window, a link repainted, and the reader's messages.
#include <gtest/gtest.h>

#include <string>

#include "help/page_screen.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::help {
namespace {

using testing::attrAt;
using testing::rowText;

const std::string kReader = std::string(HELP_FIXTURES) + "/reader.hlp";

TEST(PageScreen, PositionMarkerRoundsHalvesUp) {
  struct Case {
    PageRange range;
    int current, height, row;
  };
  const Case cases[] = {
      {{1, 1}, 1, 10, 0},   // one page: no marker
      {{1, 5}, 1, 10, 1},   // the first page at the top
      {{1, 5}, 3, 10, 6},   // 2 * 10 / 4 + 1
      {{1, 5}, 5, 10, 10},  // 11, limited to the height
      {{1, 3}, 2, 3, 3},    // 1.5 + 1 rounds up to 3
      {{4, 7}, 5, 16, 6},   // 5.33 + 1 rounds down to 6
      {{1, 2}, 2, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(positionMarker(c.range, c.current, c.height), c.row)
        << c.range.first << ".." << c.range.last << " at " << c.current;
}

TEST(PageScreen, ScrollArrowsTellPagesBeforeAndAfter) {
  EXPECT_EQ(scrollArrows({1, 1}, 1), screen::kNoArrows);
  EXPECT_EQ(scrollArrows({1, 3}, 1), screen::kArrowDown);
  EXPECT_EQ(scrollArrows({1, 3}, 2), screen::kArrowsBoth);
  EXPECT_EQ(scrollArrows({1, 3}, 3), screen::kArrowUp);
}

class PageScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::attachScript("");
    screen::initPopups();
    ASSERT_EQ(openHelpFile(kReader, file_), OpenResult::Opened);
  }
  Page page(int k) {
    Page p;
    EXPECT_TRUE(readPage(file_, k, p));
    applyTrailer(p.trailer, screen::isColour(), look_);
    return p;
  }
  HelpFile file_;
  PageLook look_;
};

TEST_F(PageScreenTest, FrameWithTitleArrowsAndMarker) {
  screen::setWindow(1, 1, 80, 25);
  screen::writeAt(std::string(80, 'z'), 1, 4);
  const Page welcome = page(1);  // window 5 3 75 20, a control character before its title
  drawPageFrame(welcome, look_, categoryPages(file_, 1), 2);
  const std::string top = rowText(screen::screen(), 3, 5, 75);
  EXPECT_EQ(top.front(), '\xC9');
  EXPECT_EQ(top.back(), '\x12');  // pages before and after: the up-down arrow in both corners
  EXPECT_EQ(top[top.size() - 2], ' ');
  EXPECT_EQ(top.substr(32, 7), "Welcome");  // (69 - 7) / 2 = 31 cells after the corner
  EXPECT_EQ(rowText(screen::screen(), 20, 75, 75), "\x12");
  // Page 2 of 1..4 with 16 inner rows: (2 - 1) * 16 / 3 + 1 = 6.33, the marker on inner row 6.
  EXPECT_EQ(rowText(screen::screen(), 9, 75, 75), "\xFE");
  EXPECT_EQ(rowText(screen::screen(), 10, 75, 75), "\xBA");
  EXPECT_EQ(attrAt(screen::screen(), 5, 3), 0x1F);
  // The control character cleared the window; afterwards it is the inner area in text colour.
  EXPECT_EQ(rowText(screen::screen(), 4, 6, 74), std::string(69, ' '));
  const screen::Window w = screen::currentWindow();
  EXPECT_EQ(w.left, 6);
  EXPECT_EQ(w.top, 4);
  EXPECT_EQ(w.right, 74);
  EXPECT_EQ(w.bottom, 19);
  EXPECT_EQ(screen::textAttr, 0x17);
  EXPECT_EQ(screen::screen().cursorRow, 25);  // hidden below the screen
}

TEST_F(PageScreenTest, WithoutAControlCharacterTheInsideStays) {
  screen::setWindow(1, 1, 80, 25);
  for (int r = 1; r <= 25; ++r) screen::writeAt(std::string(80, 'z'), 1, r);
  const Page topic = page(5);  // the file's window 2 2 79 24, single border, one of two pages
  drawPageFrame(topic, look_, categoryPages(file_, 2), 5);
  EXPECT_EQ(rowText(screen::screen(), 2, 2, 2), "\xDA");
  EXPECT_EQ(rowText(screen::screen(), 24, 79, 79), "\x19");  // only pages after it
  EXPECT_EQ(rowText(screen::screen(), 3, 79, 79), "\xFE");
  EXPECT_EQ(rowText(screen::screen(), 3, 3, 78), std::string(76, 'z'));
}

TEST_F(PageScreenTest, WorkBufferAndLinksOnTheScreen) {
  const Page welcome = page(1);
  WorkBuffer buffer;
  PageDrawing drawing(welcome, look_, true, 3, buffer);
  int delay = 0;
  ASSERT_TRUE(drawing.drawToShowPoint(delay));
  EXPECT_EQ(delay, 10);
  showWorkBuffer(buffer, look_);
  EXPECT_EQ(rowText(screen::screen(), 4, 6, 52), "Read the topics or the next page.              ");
  EXPECT_EQ(rowText(screen::screen(), 5, 6, 23), "Directory Overlay ");
  EXPECT_EQ(attrAt(screen::screen(), 6, 5), 0x71);  // link 3 is selected
  EXPECT_EQ(attrAt(screen::screen(), 16, 5), 0x1E);
  // Moving the selection repaints the two links' cells only.
  paintLink(drawing.links()[2], look_, look_.linkAttr);
  paintLink(drawing.links()[3], look_, look_.selectedAttr);
  EXPECT_EQ(attrAt(screen::screen(), 14, 5), 0x1E);
  EXPECT_EQ(attrAt(screen::screen(), 15, 5), 0x17);
  EXPECT_EQ(attrAt(screen::screen(), 16, 5), 0x71);
  EXPECT_EQ(attrAt(screen::screen(), 22, 5), 0x71);
  EXPECT_EQ(attrAt(screen::screen(), 23, 5), 0x17);
  // A part of the buffer at a time, as the transitions copy it.
  screen::setWindow(1, 1, 80, 25);
  screen::clearWindow();
  showWorkArea(buffer, look_, 1, 4, 2, 2);
  EXPECT_EQ(rowText(screen::screen(), 5, 6, 11), "Dire  ");
  EXPECT_EQ(rowText(screen::screen(), 4, 6, 9), "    ");
}

TEST_F(PageScreenTest, ReaderMessagesWaitForEsc) {
  testing::attachScript("x{Esc}");
  showReadError();
  EXPECT_EQ(rowText(screen::screen(), 11, 24, 55), " Error reading help file   <Esc>");
  testing::attachScript("{Esc}");
  showNotHelpFile("demo.hlp");
  EXPECT_NE(
      testing::rowTrimmed(screen::screen(), 11).find(" demo.hlp - Not a valid Tavlor file   <Esc>"),
      std::string::npos);
}

}  // namespace
}  // namespace vexa::help
