// The plot engine: page layout on both devices, its errors, pixel conversion and the line.
#include <gtest/gtest.h>

#include <string>

#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "plot/plot_engine.h"
#include "tests/support/environment.h"

namespace vexa::plot {
namespace {

namespace gr = platform::graphics;

// Opens small plots on the screen or the printer and checks the page sizes, error codes, pixel
// positions and lit pixels that result. The fixture holds one page description, one set of
// settings and one plot state. A test adjusts these first, calls beginPlot, looks at
// plotErrorCode, and only then converts coordinates or draws. Screen results are read back from
// the framebuffer, printer output from a captured string. An open plot is ended with endPlot
// before its state is used for another.
GraphSettings settings(const PrinterDescription& page = {}) {
  GraphSettings s;
  setGraphDefaults(s, page);
  s.x.maximum = 10;
  s.y.maximum = 10;
  return s;
}

// GoogleTest builds a new fixture object for each test, so changed settings and margins do not
// carry over. The drivers, the printer capture and the memory limit are global and have to be set
// or undone here.
class PlotEngine : public ::testing::Test {
 protected:
  // With only these two drivers registered and VEXA_DISPLAY unset, a screen plot comes up in VGA
  // until a test names another display.
  void SetUp() override {
    gr::clearDriverRegistry();
    gr::registerDriver(gr::cgaDriver);
    gr::registerDriver(gr::egaVgaDriver);
    gr::setDisplayOutput({});
    env_.set("VEXA_DISPLAY", nullptr);
    platform::capturePrinterOutput(&printed_);
    // Half an inch is 40 pixels at VGA's 80 per inch, the lower left corner of the plot area in
    // the clipping test.
    plot_.x.margin = 0.5;
    plot_.y.margin = 0.5;
  }
  void TearDown() override {
    if (plot_.initialised) endPlot(plot_);
    // The capture writes through a pointer to printed_, so it has to be taken off before the
    // fixture is destroyed.
    platform::capturePrinterOutput(nullptr);
    platform::setFreeMemoryLimit(std::nullopt);
  }
  // Opens the plot on the screen with the whole page as plot area, x and y 0 .. 10.
  void openScreen() {
    plot_.x.margin = plot_.y.margin = 0;
    s_.x.length = page_.pageWidth;
    s_.y.length = page_.pageHeight;
    beginPlot(plot_, s_, page_, kScreenDevice);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(plot_.plotErrorCode, 0) << plot_.plotErrorText;
  }
  // Screen pixel (origin bottom left of the page) of the framebuffer.
  bool lit(int px, int py) const { return gr::getPixel(px, plot_.height - py) != 0; }

  std::string printed_;
  PrinterDescription page_;
  // beginPlot can change the axis lengths in here, so tests may read them back after the call.
  GraphSettings s_ = settings();
  PlotState plot_;
  testing::Environment env_;
};

TEST_F(PlotEngine, PrinterRasterOfTheThreeResolutions) {
  struct Case {
    std::uint8_t resolution;
    int width, height, bands;
    bool twoSets;
  };
  // The page is 7.5 by 6 inches. Medium gives 7.5 * 120 = 900 columns and 6 * 72 = 432 rows, in
  // 432 / 8 = 54 bands. High doubles the rows to 864 but puts 16 in a band, 8 in each of two sets,
  // so it also has 54 bands. Low halves the columns to 450.
  for (const Case c : {Case{kMedium, 900, 432, 54, false}, Case{kHigh, 900, 864, 54, true},
                       Case{kLow, 450, 432, 54, false}}) {
    SCOPED_TRACE(c.resolution);
    s_.resolution = c.resolution;
    beginPlot(plot_, s_, page_, kPrinterDevice);
    ASSERT_EQ(plot_.plotErrorCode, 0);
    EXPECT_EQ(plot_.width, c.width);
    EXPECT_EQ(plot_.height, c.height);
    EXPECT_EQ(plot_.raster.bands, c.bands);
    // Bands and columns both run from 0 up to and including their maximum: Medium holds 55 * 901 =
    // 49555 bytes.
    EXPECT_EQ(plot_.raster.first.size(), static_cast<std::size_t>((c.bands + 1) * (c.width + 1)));
    EXPECT_EQ(plot_.raster.second.size(), c.twoSets ? plot_.raster.first.size() : 0u);
    endPlot(plot_);
    EXPECT_TRUE(plot_.raster.empty());
  }
  EXPECT_EQ(printed_, "\r\n\r\n\r\n");  // each ready test sends one line end
}

TEST_F(PlotEngine, ErrorsAndTheirTexts) {
  struct Case {
    const char* what;
    // The changes below capture nothing, which is what lets them convert to a plain function
    // pointer.
    void (*change)(GraphSettings&, PrinterDescription&);
    PlotDevice device;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"13-inch page", [](GraphSettings&, PrinterDescription& p) { p.pageWidth = 13; },
       kPrinterDevice, 1, "Graph sizing error"},
      {"axis length 0", [](GraphSettings& s, PrinterDescription&) { s.x.length = 0; },
       kScreenDevice, 3, "Incorrectly defined graph axes"},
      {"page height 0", [](GraphSettings&, PrinterDescription& p) { p.pageHeight = 0; },
       kPrinterDevice, 3, "Incorrectly defined graph axes"},
      {"maximum at minimum", [](GraphSettings& s, PrinterDescription&) { s.y.maximum = 0; },
       kScreenDevice, 3, "Incorrectly defined graph axes"},
      {"negative length", [](GraphSettings& s, PrinterDescription&) { s.y.length = -2; },
       kScreenDevice, 3, "Incorrectly defined graph axes"},
      {"log from 0", [](GraphSettings& s, PrinterDescription&) { s.x.scale = kLogarithmic; },
       kScreenDevice, 4, "Log scale range (<=0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphSettings s = settings();
    PrinterDescription p;
    c.change(s, p);
    s.resolution = kMedium;
    // All cases share plot_ with no endPlot between them, so each refusal has to replace the code
    // and text of the one before.
    beginPlot(plot_, s, p, c.device);
    EXPECT_EQ(plot_.plotErrorCode, c.code);
    EXPECT_EQ(plot_.plotErrorText, c.text);
    EXPECT_FALSE(plot_.initialised);
    EXPECT_FALSE(gr::graphOpen());
    EXPECT_TRUE(plot_.raster.empty());
  }
}

TEST_F(PlotEngine, DeviceErrorsLeaveNothingOpen) {
  // Even the Low raster needs 55 * 451 = 24805 bytes, so no resolution fits under this limit.
  platform::setFreeMemoryLimit(1000);
  beginPlot(plot_, s_, page_, kPrinterDevice);
  EXPECT_EQ(plot_.plotErrorText, "Not enough memory");
  EXPECT_FALSE(platform::printerIsOpen());
  platform::setFreeMemoryLimit(std::nullopt);

  // The capture has to go first, so that the printer named by VEXA_PRINTER is the one tried.
  platform::capturePrinterOutput(nullptr);
  env_.set("VEXA_PRINTER", "/nonexistent/dir/printer");
  beginPlot(plot_, s_, page_, kPrinterDevice);
  EXPECT_EQ(plot_.plotErrorCode, 5);
  EXPECT_EQ(plot_.plotErrorText, "Printer not ready");

  env_.set("VEXA_DISPLAY", "plotter");
  beginPlot(plot_, s_, page_, kScreenDevice);
  // Errors of the graphics library are passed on with its own code and message, not turned into
  // one of the plot engine's numbers.
  EXPECT_EQ(plot_.plotErrorCode, gr::grNotDetected);
  EXPECT_EQ(plot_.plotErrorText, gr::graphErrorMsg(gr::grNotDetected));
  EXPECT_FALSE(gr::graphOpen());
}

TEST_F(PlotEngine, AxisTooLongForThePageIsShortenedInPlace) {
  s_.x.length = 8;
  plot_.x.margin = 0.3;
  beginPlot(plot_, s_, page_, kScreenDevice);
  ASSERT_EQ(plot_.plotErrorCode, 0);
  // Margin and axis need 0.3 + 8 = 8.3 inches on a 7.5-inch page. Both shrink by 7.5 / 8.3, to
  // about 0.27 and 7.23, and together fill the width exactly.
  EXPECT_DOUBLE_EQ(s_.x.length, 7.5 * 8 / 8.3);
  EXPECT_DOUBLE_EQ(plot_.x.margin, 7.5 * 0.3 / 8.3);
  EXPECT_DOUBLE_EQ(s_.y.length, 5.0);  // fits: kept
}

TEST_F(PlotEngine, ScreenPageIsCentredInTheMode) {
  // VGA is wider than the page: the page fills the height and is centred across.
  beginPlot(plot_, s_, page_, kScreenDevice);
  ASSERT_EQ(plot_.plotErrorCode, 0);
  EXPECT_EQ(plot_.maxX, 639);
  EXPECT_EQ(plot_.height, 479);
  // 480 rows over 6 inches give 80 per inch, and 7.5 inches at that density give the width of 600.
  EXPECT_EQ(plot_.yDpi, 80);
  EXPECT_EQ(plot_.xDpi, 80);
  EXPECT_EQ(plot_.width, 600);
  setDot(plot_, 0, 0);
  // The spare columns are halved, (639 - 600) / 2 = 19 in whole pixels. Plot rows count upwards,
  // so row 0 is framebuffer row 479.
  EXPECT_EQ(gr::framebuffer().at(19, 479), gr::getMaxColour());
  endPlot(plot_);

  // CGA's tall pixels: 33 rows but 79 columns per inch.
  env_.set("VEXA_DISPLAY", "CGA");
  beginPlot(plot_, s_, page_, kScreenDevice);
  ASSERT_EQ(plot_.plotErrorCode, 0);
  EXPECT_EQ(plot_.height, 199);
  EXPECT_EQ(plot_.yDpi, 33);
  EXPECT_EQ(plot_.xDpi, 79);
  // 7.5 * 79 = 592.5, rounded up.
  EXPECT_EQ(plot_.width, 593);
  EXPECT_NEAR(plot_.aspect, 33.0 / 79, 1e-12);
}

TEST_F(PlotEngine, ClippingStopsALineAtThePlotArea) {
  beginPlot(plot_, s_, page_, kScreenDevice);  // plot area 40..560 x 40..440
  ASSERT_EQ(plot_.plotErrorCode, 0);
  setLineStyle(plot_, kSolidPattern, 1, 1.0, true);
  // The last argument switches clipping to the plot area on. The line's far end, x = 1000, lies
  // well outside the axis range of 0 to 10.
  drawLine(plot_, 5, 5, 1000, 5);
  const int y = pixelY(plot_, 5);
  EXPECT_TRUE(lit(plot_.right, y));
  EXPECT_FALSE(lit(plot_.right + 1, y));
  setLineStyle(plot_, kSolidPattern, 1, 1.0, false);  // clip off: up to the page's edge
  drawLine(plot_, 5, 6, 1000, 6);
  EXPECT_TRUE(lit(plot_.width, pixelY(plot_, 6)));
  // The distance from the left edge is limited to 32767 pixels either way before left is added, so
  // a huge value cannot overflow the integer.
  EXPECT_EQ(pixelX(plot_, 1e30), plot_.left + 32767);
  EXPECT_EQ(pixelX(plot_, -1e30), plot_.left - 32767);
}

TEST_F(PlotEngine, DashPatternEveryFourthPixelCarriedAcrossLines) {
  openScreen();
  // Position n of the pattern tests bit n - 1. 0x8888 has bits 3, 7, 11 and 15 set, so positions
  // 4, 8, 12 and 16 draw, and the first pixel of a fresh pattern is at position 1.
  setLineStyle(plot_, 0x8888, 1, 1.0, false);
  const Real perPixel = 1 / plot_.x.pixelsPerUnit;
  drawLine(plot_, 1, 1, 1 + 11 * perPixel, 1);  // 12 pixels
  const int x0 = pixelX(plot_, 1), y = pixelY(plot_, 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lit(x0 + i, y), i % 4 == 3) << i;
  EXPECT_DOUBLE_EQ(plot_.patternPosition, 12.0);
  // The next line goes on with the pattern where the last one stopped: its first pixel, which
  // joined lines share, takes the last position again (12, set), then 13, 14, 15, 16 (set).
  drawLine(plot_, 1, 2, 1 + 4 * perPixel, 2);
  const int y2 = pixelY(plot_, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lit(x0 + i, y2), i == 0 || i == 4) << i;

  // 16.9 and one more step wraps to 1.0.
  setLineStyle(plot_, 0x8001, 1, 1.0, false);
  // Set after setLineStyle and just before the line, so that the first pixel uses position 16 and
  // the next step passes the end.
  plot_.patternPosition = 16.9;
  drawLine(plot_, 1, 3, 1 + perPixel, 3);
  // The step would reach 17.9; the wrap drops the fraction too and starts again at exactly 1.0,
  // not 1.9.
  EXPECT_DOUBLE_EQ(plot_.patternPosition, 1.0);
  EXPECT_TRUE(lit(x0, pixelY(plot_, 3)));      // bit 16
  EXPECT_TRUE(lit(x0 + 1, pixelY(plot_, 3)));  // bit 1
}

TEST_F(PlotEngine, ThicknessRunsAcrossTheLine) {
  openScreen();
  // An odd thickness lies evenly about the line: 3 covers offsets -1 to 1. An even one has its
  // extra pixel on the negative side.
  setLineStyle(plot_, kSolidPattern, 3, 1.0, false);
  drawLine(plot_, 2, 5, 4, 5);  // x-major: a run in y
  const int x = pixelX(plot_, 3), y = pixelY(plot_, 5);
  EXPECT_TRUE(lit(x, y - 1) && lit(x, y) && lit(x, y + 1));
  EXPECT_FALSE(lit(x, y + 2) || lit(x, y - 2));
  setLineStyle(plot_, kSolidPattern, 2, 1.0, false);
  drawLine(plot_, 7, 2, 7, 4);  // y-major: a run in x, offsets -1 .. 0
  const int x7 = pixelX(plot_, 7), y3 = pixelY(plot_, 3);
  EXPECT_TRUE(lit(x7 - 1, y3) && lit(x7, y3));
  EXPECT_FALSE(lit(x7 + 1, y3) || lit(x7 - 2, y3));
}

TEST(SafeLog10, ZeroAndNegativeGiveZero) {
  // Where log10 would give minus infinity or NaN the result is 0, the same as for 1, so a caller
  // cannot tell these cases apart by the result.
  EXPECT_EQ(safeLog10(0), 0);
  EXPECT_EQ(safeLog10(-4), 0);
  EXPECT_NEAR(safeLog10(1000), 3, 1e-12);
}

}  // namespace
}  // namespace vexa::plot
