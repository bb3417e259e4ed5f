// The vector device: the lines a plot on the screen keeps beside its pixels lie on those
// pixels, with the dash pattern, the clip, the thickness and the colour the pixels have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "plot/plot_engine.h"
#include "tests/plot/vga_only.h"
#include "tests/support/environment.h"
#include "tests/support/sample_graph.h"

namespace vexa::plot {
namespace {

namespace gr = platform::graphics;
using platform::Framebuffer;

constexpr int kNone = -1;

// The colour of the last line through each pixel of the framebuffer (kNone where none goes):
// every line walked in tenths of a pixel at the page's size, a dot as its point.
std::vector<int> lineInk(const Framebuffer& fb) {
  std::vector<int> ink(fb.pixels.size(), kNone);
  const platform::VectorPage& page = fb.page;
  for (const platform::VectorLine& line : page.lines) {
    const double x1 = page.left + line.x1 * page.xDpi, y1 = page.top + line.y1 * page.yDpi;
    const double dx = (line.x2 - line.x1) * page.xDpi, dy = (line.y2 - line.y1) * page.yDpi;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * 10));
    for (int k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? static_cast<double>(k) / steps : 0;
      const int x = static_cast<int>(std::floor(x1 + t * dx));
      const int y = static_cast<int>(std::floor(y1 + t * dy));
      if (x >= 0 && y >= 0 && x < fb.width && y < fb.height)
        ink[static_cast<std::size_t>(y * fb.width + x)] = line.colour;
    }
  }
  return ink;
}

// The pixels of a that are set (not kNone) and have no set pixel of b within one pixel.
int strays(const std::vector<int>& a, const std::vector<int>& b, int width) {
  const int height = static_cast<int>(a.size()) / width;
  const auto set = [&](const std::vector<int>& v, int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           v[static_cast<std::size_t>(y * width + x)] != kNone;
  };
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!set(a, x, y)) continue;
      bool near = false;
      for (int j = -1; j <= 1 && !near; ++j)
        for (int i = -1; i <= 1 && !near; ++i) near = set(b, x + i, y + j);
      if (!near) ++count;
    }
  return count;
}

// The framebuffer's pixels in their colours, kNone for the background.
std::vector<int> pixelInk(const Framebuffer& fb) {
  std::vector<int> ink(fb.pixels.size(), kNone);
  for (std::size_t i = 0; i < ink.size(); ++i)
    if (fb.pixels[i] != 0) ink[i] = fb.pixels[i];
  return ink;
}

TEST(VectorDevice, TheLinesOfAWholeGraphLieOnItsPixelsOnEveryShapeOfPixel) {
  testing::Environment env;
  gr::clearDriverRegistry();
  gr::registerDriver(gr::egaVgaDriver);
  gr::registerDriver(gr::cgaDriver);
  gr::setDisplayOutput({});
  for (const char* display : {"VGA", "EGA", "CGA"}) {
    SCOPED_TRACE(display);
    env.set("VEXA_DISPLAY", display);
    const PrinterDescription page;
    PlotState plot;
    GraphSettings settings = testing::sampleGraphSettings(page);
    ASSERT_TRUE(testing::beginSamplePlot(plot, settings, page, kScreenDevice));
    const int colour = gr::getMaxColour() > 1 ? 14 : 1;
    gr::setColour(colour);
    testing::drawSampleGraph(plot, settings);
    const Framebuffer fb = gr::framebuffer();
    endPlot(plot);

    EXPECT_EQ(fb.page.width, page.pageWidth);
    EXPECT_EQ(fb.page.height, page.pageHeight);
    EXPECT_EQ(fb.page.xDpi, plot.xDpi);
    EXPECT_EQ(fb.page.yDpi, plot.yDpi);
    EXPECT_EQ(fb.page.left, (fb.width - 1 - plot.width) / 2);
    const std::vector<int> lines = lineInk(fb), pixels = pixelInk(fb);
    EXPECT_EQ(strays(pixels, lines, fb.width), 0);
    EXPECT_EQ(strays(lines, pixels, fb.width), 0);
    std::size_t same = 0, inked = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] == kNone) continue;
      ++inked;
      if (lines[i] == pixels[i]) ++same;
    }
    // Rounding apart, the lines go through the very pixels, in their colour (measured: 6812 of
    // 6872 on VGA, 5510 of 5707 on EGA, 4288 of 4450 on CGA).
    EXPECT_GT(inked, 2000u);
    EXPECT_GT(same, inked * 95 / 100) << same << " of " << inked;
    EXPECT_TRUE(
        std::all_of(fb.page.lines.begin(), fb.page.lines.end(),
                    [colour](const platform::VectorLine& l) { return l.colour == colour; }));
  }
  // A new picture starts without lines.
  ASSERT_EQ(gr::openGraph(), gr::grOk);
  EXPECT_TRUE(gr::framebuffer().page.lines.empty());
  gr::closeGraph();
}

class VectorLines : public ::testing::Test {
 protected:
  void SetUp() override {
    useVgaOnly();
    plot_.x.margin = plot_.y.margin = 1;
    s_.x.length = 4;
    s_.y.length = 3;
    s_.x.maximum = s_.y.maximum = 10;
    beginPlot(plot_, s_, page_, kScreenDevice);
    ASSERT_EQ(plot_.plotErrorCode, 0) << plot_.plotErrorText;
  }
  void TearDown() override {
    if (plot_.initialised) endPlot(plot_);
  }
  const std::vector<platform::VectorLine>& lines() const { return gr::framebuffer().page.lines; }
  // Inches from the page's left and top edges of the middle of pixel (px, py).
  double inchesX(double px) const { return (px + 0.5) / plot_.xDpi; }
  double inchesY(double py) const { return (plot_.height - py + 0.5) / plot_.yDpi; }

  PrinterDescription page_;
  GraphSettings s_ = [] {
    GraphSettings s;
    setGraphDefaults(s, PrinterDescription{});
    return s;
  }();
  PlotState plot_;
};

TEST_F(VectorLines, ADottedLineIsItsDotsAndADashedOneItsDashes) {
  setLineStyle(plot_, 0x8888, 1, 1.0, false);
  drawLine(plot_, 1, 2, 9, 2);
  const Framebuffer fb = gr::framebuffer();
  // Every run of a line along a row is a dot on the very pixel it stands for.
  EXPECT_EQ(lineInk(fb), pixelInk(fb));
  ASSERT_GT(lines().size(), 10u);
  for (const platform::VectorLine& l : lines()) {
    EXPECT_EQ(l.x1, l.x2);
    EXPECT_EQ(l.y1, l.y2);
  }
  // Two on, two off: runs of two pixels, the last one perhaps cut short by the line's end.
  const std::size_t dots = lines().size();
  setLineStyle(plot_, 0x3333, 1, 1.0, false);
  plot_.patternPosition = 1.0;
  drawLine(plot_, 1, 3, 9, 3);
  const Framebuffer both = gr::framebuffer();
  EXPECT_EQ(lineInk(both), pixelInk(both));
  ASSERT_GT(lines().size(), dots + 10);
  for (std::size_t i = dots; i + 1 < lines().size(); ++i)
    EXPECT_NEAR((lines()[i].x2 - lines()[i].x1) * plot_.xDpi, 1, 1e-9);
}

TEST_F(VectorLines, ClippedAtThePlotAreaOrThePageAsThePixelsAre) {
  struct Case {
    bool clip;
    Real x1, x2;
    double left, right;  // the ends in pixels
    bool kept;
  };
  const Case cases[] = {
      {true, 5, 1000, 5.0 * plot_.x.pixelsPerUnit + plot_.left, double(plot_.right), true},
      {false, -1000, 5, 0, 5.0 * plot_.x.pixelsPerUnit + plot_.left, true},
      {true, 20, 30, 0, 0, false},  // beyond the plot area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    const std::size_t before = lines().size();
    setLineStyle(plot_, kSolidPattern, 1, 1.0, c.clip);
    drawLine(plot_, c.x1, 5, c.x2, 5);
    if (!c.kept) {
      EXPECT_EQ(lines().size(), before);
      continue;
    }
    ASSERT_EQ(lines().size(), before + 1);
    const platform::VectorLine& l = lines().back();
    EXPECT_NEAR(std::min(l.x1, l.x2), inchesX(c.left), 1e-9);
    EXPECT_NEAR(std::max(l.x1, l.x2), inchesX(c.right), 1e-9);
    EXPECT_NEAR(l.y1, inchesY(pixelY(plot_, 5)), 1e-9);
    EXPECT_NEAR(l.penWidth, 1.0 / plot_.xDpi, 1e-12);
    EXPECT_NEAR(l.penHeight, 1.0 / plot_.yDpi, 1e-12);
  }
  const Framebuffer fb = gr::framebuffer();
  EXPECT_EQ(lineInk(fb), pixelInk(fb));
}

TEST_F(VectorLines, AThickLineIsOneStrokeOverItsRowsOfPixels) {
  for (const int thickness : {2, 3}) {
    SCOPED_TRACE(thickness);
    setLineStyle(plot_, kSolidPattern, static_cast<std::uint8_t>(thickness), 1.0, false);
    const Real y = thickness == 2 ? 4 : 6;
    drawLine(plot_, 1, y, 9, y);
    const platform::VectorLine& l = lines().back();
    EXPECT_NEAR(l.penWidth, thickness / double(plot_.yDpi), 1e-12);
    EXPECT_NEAR(l.penHeight, thickness / double(plot_.yDpi), 1e-12);
    // The rows lit, from -thickness / 2 on, have the stroke in their middle.
    const int py = pixelY(plot_, y);
    const int low = py - thickness / 2, high = low + thickness - 1;
    for (int row = low - 1; row <= high + 1; ++row)
      EXPECT_EQ(gr::getPixel(pixelX(plot_, 5), plot_.height - row) != 0, row >= low && row <= high)
          << row;
    EXPECT_NEAR(l.y1, inchesY((low + high) / 2.0), 1e-9);
  }
}

}  // namespace
}  // namespace vexa::plot
