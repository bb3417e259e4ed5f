// Drawing a body into the work buffer: attributes and line ends, repeats, clipping, links and
// show points.
#include <gtest/gtest.h>

#include <string>

#include "help/page_render.h"

namespace vexa::help {
namespace {

using namespace std::string_literals;

constexpr std::uint8_t kText = 0x17;
constexpr std::uint8_t kLink = 0x1E;
constexpr std::uint8_t kSelected = 0x71;

// A page window with an inner area of 10 x 4 cells.
PageLook smallLook() {
  PageLook look;
  look.window = {1, 1, 12, 6};
  look.frameAttr = 0x1F;
  look.textAttr = kText;
  look.linkAttr = kLink;
  look.selectedAttr = kSelected;
  return look;
}

Page pageWith(std::string body) {
  Page page;
  page.body = std::move(body);
  page.links = scanLinks(page.body);
  return page;
}

std::string lineText(const WorkBuffer& b, int line) {
  std::string text;
  for (int c = 0; c < b.width; ++c) text += static_cast<char>(b.cells[line - 1][c].ch);
  return text;
}

std::uint8_t attrAt(const WorkBuffer& b, int column, int line) {
  return b.cells[line - 1][column - 1].attr;
}

// Draws the body up to its first show point.
struct Drawn {
  WorkBuffer buffer;
  bool shown = false;
  int delay = -1;
  std::vector<LinkPlace> links;
};

Drawn drawFirstShow(const std::string& body, bool colour = true, int selected = 1) {
  static PageLook look;
  look = smallLook();
  static Page page;
  page = pageWith(body);
  Drawn d;
  PageDrawing drawing(page, look, colour, selected, d.buffer);
  d.shown = drawing.drawToShowPoint(d.delay);
  d.links = drawing.links();
  return d;
}

TEST(PageDrawing, StartsBlankInTheTextAttribute) {
  const Drawn d = drawFirstShow("\x00\x00\x00"s);
  EXPECT_TRUE(d.shown);
  EXPECT_EQ(d.buffer.width, 10);
  EXPECT_EQ(d.buffer.height, 4);
  EXPECT_EQ(lineText(d.buffer, 4), std::string(10, ' '));
  EXPECT_EQ(attrAt(d.buffer, 10, 4), kText);
}

TEST(PageDrawing, AttributeCodesAndLineEnds) {
  // A changed attribute runs to the right edge at a line end and carries over to the next line;
  // 0 goes back to the text attribute.
  const Drawn d = drawFirstShow(
      "ab\x02\x4e\x0f"
      "cd\r"
      "ef\x02\x00\x00"
      "g\r\r"
      "h\x00\x00\x00"s);
  EXPECT_EQ(lineText(d.buffer, 1), "abcd      ");
  EXPECT_EQ(attrAt(d.buffer, 2, 1), kText);
  EXPECT_EQ(attrAt(d.buffer, 3, 1), 0x4E);
  EXPECT_EQ(attrAt(d.buffer, 10, 1), 0x4E);
  EXPECT_EQ(lineText(d.buffer, 2), "efg       ");
  EXPECT_EQ(attrAt(d.buffer, 2, 2), 0x4E);
  EXPECT_EQ(attrAt(d.buffer, 3, 2), kText);
  EXPECT_EQ(attrAt(d.buffer, 10, 2), kText);  // back in the text attribute: nothing extended
  EXPECT_EQ(lineText(d.buffer, 4), "h         ");
}

TEST(PageDrawing, BlinkSwitchAndMonochromeValues) {
  const std::string body =
      "a\x02\x80\x80"
      "b\x02\x80\x80"
      "c\x02\x4e\x70"
      "d\x00\x00\x00"s;
  const Drawn colour = drawFirstShow(body);
  EXPECT_EQ(attrAt(colour.buffer, 2, 1), kText + 0x80);
  EXPECT_EQ(attrAt(colour.buffer, 3, 1), kText);
  EXPECT_EQ(attrAt(colour.buffer, 4, 1), 0x4E);
  const Drawn mono = drawFirstShow(body, false);
  EXPECT_EQ(attrAt(mono.buffer, 4, 1), 0x70);
}

TEST(PageDrawing, RepeatsAndTextBeyondTheWindow) {
  const Drawn d = drawFirstShow(
      "\x00\x0f-\r"
      "1\r2\r3\r4\r5\x00\x00\x00"s);
  EXPECT_EQ(lineText(d.buffer, 1), std::string(10, '-'));
  EXPECT_EQ(lineText(d.buffer, 4), "3         ");  // lines 5 and 6 of the text are not shown
}

TEST(PageDrawing, LinksTheirAttributesAndPlaces) {
  // Link 2 is a command link: its "[ls]" is not drawn, and it is the selected one.
  const Drawn d = drawFirstShow(
      "A \x01\x00\x01xy\x01 \x01\xff\xf9[ls]Run\x01!\r \x01\x00\x02z\x01\x00\x00\x00"s, true, 2);
  EXPECT_EQ(lineText(d.buffer, 1), "A xy Run! ");
  EXPECT_EQ(attrAt(d.buffer, 3, 1), kLink);
  EXPECT_EQ(attrAt(d.buffer, 6, 1), kSelected);
  EXPECT_EQ(attrAt(d.buffer, 8, 1), kSelected);
  EXPECT_EQ(attrAt(d.buffer, 9, 1), kText);
  ASSERT_EQ(d.links.size(), 3u);
  EXPECT_EQ(d.links[0].column, 3);
  EXPECT_EQ(d.links[0].line, 1);
  EXPECT_EQ(d.links[0].length, 2);
  EXPECT_EQ(d.links[1].column, 6);
  EXPECT_EQ(d.links[1].length, 3);
  EXPECT_EQ(d.links[2].column, 2);
  EXPECT_EQ(d.links[2].line, 2);
}

TEST(PageDrawing, ShowPointsOneAtATime) {
  static const PageLook look = smallLook();
  static const Page page = pageWith(
      "abc\x00\x00\x05\x63"
      "X\x00\x00\x00\x00"
      "Y"s);
  WorkBuffer buffer;
  PageDrawing drawing(page, look, true, 1, buffer);
  int delay = -1;
  ASSERT_TRUE(drawing.drawToShowPoint(delay));
  EXPECT_EQ(delay, 5);
  EXPECT_EQ(lineText(buffer, 1), "abc       ");  // the byte after the delay is not drawn
  // The next part is drawn from column 1 of line 1, over what is there.
  ASSERT_TRUE(drawing.drawToShowPoint(delay));
  EXPECT_EQ(delay, 0);
  EXPECT_EQ(lineText(buffer, 1), "Xbc       ");
  EXPECT_FALSE(drawing.drawToShowPoint(delay));
  EXPECT_EQ(drawing.showPointsMet(), 2);
}

TEST(PageDrawing, ABodyWithoutAShowPointShowsNothing) {
  const Drawn d = drawFirstShow("all this text");
  EXPECT_FALSE(d.shown);
}

}  // namespace
}  // namespace vexa::help
