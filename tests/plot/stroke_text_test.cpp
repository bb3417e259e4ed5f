// Stroke text and symbols, measured on a printer raster of 200 dots per inch each way.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "plot/plot_engine.h"
#include "plot/stroke_font.h"
#include "plot/stroke_text.h"
#include "tests/plot/raster_fixture.h"

namespace vexa::plot {
namespace {

TEST(StrokeFont, GivenGlyphsWordForWord) {
  const std::vector<std::pair<int, std::vector<std::int16_t>>> given = {
      {29, {15, 17, 38, 78, 97, 95, 74, 34, 15}},
      {30, {14, 98, -18, 94}},
      {31, {14, 18, 98, 94, 14}},
      {32, {}},
      {45, {16, 96}},
      {46, {63, 43, 44, 64, 63}},
      {48, {15, 17, 39, 79, 97, 95, 73, 33, 15}},
      {65, {13, 16, 49, 69, 96, 93, -15, 95}},
      {101, {15, 95, 96, 77, 37, 16, 14, 33, 93}},
      {103, {97, 37, 16, 14, 33, 93, -97, 92, 71, 11}},
  };
  for (const auto& [code, words] : given) {
    const auto actual = glyphWords(code);
    EXPECT_EQ(std::vector<std::int16_t>(actual.begin(), actual.end()), words) << code;
  }
  // Every printable character but the space has a glyph on the grid.
  for (int code = 33; code <= 126; ++code) {
    const auto words = glyphWords(code);
    EXPECT_GE(words.size(), 2u) << code;
    for (const std::int16_t w : words) {
      EXPECT_GE(std::abs(w) / 10, 1) << code;
      EXPECT_GE(std::abs(w) % 10, 1) << code;
    }
  }
  EXPECT_TRUE(glyphWords(28).empty());
  EXPECT_TRUE(glyphWords(127).empty());
}

TEST_F(RasterPlot, CapitalAIsATenthOfAnInchHighAndCentredOnThePen) {
  begin();
  moveTo(plot_, 2, 1.5);
  drawChar(plot_, 'A');
  const Box a = inkAndClear();
  EXPECT_EQ(a.y1 - a.y0, 20);                  // 0.1 inch from foot to apex
  EXPECT_NEAR(a.x1 - a.x0, 0.0667 * kDpi, 1);  // two thirds of the cell
  EXPECT_NEAR(a.centreX(), 2 * kDpi, 0.5);
  EXPECT_NEAR(a.centreY(), 1.5 * kDpi, 0.5);
  EXPECT_DOUBLE_EQ(plot_.posX, 2.1);  // advanced one cell
  EXPECT_DOUBLE_EQ(plot_.posY, 1.5);
}

TEST_F(RasterPlot, RotatedTextAdvancesUpwardsOneCellPerCharacter) {
  begin();
  setTextStyle(plot_, 10, 1, 90, 0, 6, 0, 0);
  moveTo(plot_, 1, 1);
  drawText(plot_, "0.25");
  EXPECT_NEAR(plot_.posX, 1, 1e-4);
  EXPECT_NEAR(plot_.posY, 1.4, 1e-9);
  const Box label = inkAndClear();
  EXPECT_LT(label.x1 - label.x0, label.y1 - label.y0);  // reads upwards: taller than wide
  EXPECT_NEAR(label.centreX(), 1 * kDpi, 1);
}

TEST_F(RasterPlot, CarriageReturnStartsTheNextLineASixthOfAnInchLower) {
  begin();
  moveTo(plot_, 1, 2);
  drawText(plot_, "AB\rC");
  EXPECT_DOUBLE_EQ(plot_.posX, 1.1);
  EXPECT_DOUBLE_EQ(plot_.posY, 2 - 1.0 / 6);
  moveTo(plot_, 1, 2);
  drawText(plot_, "\r");  // the line start comes from the pen, not from the last text
  EXPECT_DOUBLE_EQ(plot_.posY, 2 - 1.0 / 6);
}

TEST_F(RasterPlot, UnderlineIsOneCellWideThreeQuartersOfACellBelowThePen) {
  begin();
  setTextStyle(plot_, 10, 1, 0, 0, 6, 0, kUnderline);
  moveTo(plot_, 2, 1);
  drawChar(plot_, ' ');
  const Box line = inkAndClear();
  EXPECT_EQ(line.y0, line.y1);
  EXPECT_EQ(line.y0, 200 - 15);
  EXPECT_EQ(line.x0, 400 - 10);
  EXPECT_EQ(line.x1, 400 + 10);
}

TEST_F(RasterPlot, CharactersWithoutAGlyphDrawNothingAndAdvance) {
  begin();
  moveTo(plot_, 1, 1);
  drawText(plot_, std::string("\x01\x1c\x7f\xe9", 4));
  EXPECT_TRUE(inkAndClear().empty());
  EXPECT_DOUBLE_EQ(plot_.posX, 1.4);
}

TEST_F(RasterPlot, FortyCharacterHeadingIsCentredOverThePlotArea) {
  s_.y.length = 2;  // room for the heading above the plot area
  s_.y.maximum = 2;
  begin();
  setTextStyle(plot_, 8, 1, 0, 0, 6, 0, 0);
  drawTitle(plot_, std::string(40, 'H'), 0.3, kHeading);
  EXPECT_DOUBLE_EQ(plot_.posX, 0.0625 + 40 * 0.125);  // first centre 0.0625, last 4.9375
  const Box heading = inkAndClear();
  EXPECT_NEAR(heading.centreX(), 2.5 * kDpi, 0.5);
  EXPECT_EQ(plot_.textStyle.charsPerInch, 8);

  // The y-axis title reads upwards, centred on the plot height, left of the axis.
  drawTitle(plot_, "abc", 0.4, kYAxisTitle);
  EXPECT_NEAR(plot_.posX, -0.4, 1e-4);
  EXPECT_NEAR(plot_.posY, (2 - 2 * 0.125) / 2 + 3 * 0.125, 1e-4);
  EXPECT_EQ(plot_.textStyle.angle, 0);  // the style is restored
  drawTitle(plot_, "", 0.4, kXAxisTitle);
}

TEST_F(RasterPlot, SymbolsOnALogarithmicAxis) {
  s_.x.scale = kLogarithmic;
  s_.x.minimum = 1;
  s_.x.maximum = 1e5;  // working 0 .. 5: one inch per decade
  begin();
  setTextStyle(plot_, 10, 1, 0, 0, 6, 0, 0);
  const Real xs[] = {100, 0}, ys[] = {1, 2};
  plotSymbols(plot_, kOctagonSymbol, 1, xs, ys);
  const Box at100 = inkAndClear();
  EXPECT_NEAR(at100.centreX(), 2 * kDpi, 0.5);  // working x = 2
  plotSymbols(plot_, kOctagonSymbol, 1, xs + 1, ys + 1);
  EXPECT_NEAR(inkAndClear().centreX(), 0, 7);  // x = 0 is drawn at working 0 (half clipped)
  plotSymbols(plot_, 0, 2, xs, ys);
  EXPECT_TRUE(inkAndClear().empty());
}

}  // namespace
}  // namespace vexa::plot
