// The same graph on the screen and on paper: drawn into the VGA framebuffer and into the High
// printer raster, printed, decoded back from the printer stream, and compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/graphics_encoders.h"
#include "platform/printer.h"
#include "plot/plot_engine.h"
#include "plot/printer_graphics.h"
#include "plot/stroke_text.h"
#include "tests/plot/vga_only.h"
#include "tests/support/ink_grid.h"
#include "tests/support/sample_graph.h"
#include "tools/printer_stream.h"

namespace vexa::plot {
namespace {

namespace gr = platform::graphics;
using testing::InkGrid;
using testing::inkGrid;
using testing::unmatched;

TEST(Picture, ScreenAndPaperShowTheSameGraph) {
  useVgaOnly();
  const PrinterDescription page;

  // Screen.
  PlotState screen;
  GraphSettings screenSettings = testing::sampleGraphSettings(page);
  ASSERT_TRUE(testing::beginSamplePlot(screen, screenSettings, page, kScreenDevice))
      << screen.plotErrorText;
  testing::drawSampleGraph(screen, screenSettings);
  const platform::Framebuffer picture = gr::framebuffer();
  endPlot(screen);

  // Paper, at High resolution, through the printer stream and the decoder.
  std::string printed;
  platform::capturePrinterOutput(&printed);
  PlotState paper;
  GraphSettings paperSettings = testing::sampleGraphSettings(page);
  paperSettings.resolution = kHigh;
  ASSERT_TRUE(testing::beginSamplePlot(paper, paperSettings, page, kPrinterDevice))
      << paper.plotErrorText;
  testing::drawSampleGraph(paper, paperSettings);
  EXPECT_EQ(printRaster(paper.raster, page, 5), PrintResult::Done);
  endPlot(paper);
  platform::capturePrinterOutput(nullptr);
  const auto pages = tools::decodePrinterStream(printed, page, 216);
  ASSERT_EQ(pages.size(), 1u);
  const tools::PrintedPage& sheet = pages[0];

  if (const char* dir = std::getenv("VEXA_PICTURE_DIR")) {
    platform::writePng(picture, std::string(dir) + "/graph-screen.png");
    const auto small = tools::decodePrinterStream(printed, page, 96);
    platform::writePng(tools::pageToFramebuffer(small[0]), std::string(dir) + "/graph-printed.png");
  }

  // Both cut to their ink and laid on a grid of 1/25-inch cells: every inked cell of one lies
  // within one cell of an inked cell of the other, but for at most 1 % of them (none, when this
  // was written: 3749 cells on the screen, 4856 on paper, where lines come out thicker).
  constexpr double kCellsPerInch = 25;
  const InkGrid onScreen =
      inkGrid(picture.width, picture.height, screen.xDpi, screen.yDpi, kCellsPerInch,
              [&](int x, int y) { return picture.at(x, y) != 0; });
  const InkGrid onPaper = inkGrid(sheet.width, sheet.height, 216, 216, kCellsPerInch,
                                  [&](int x, int y) { return sheet.at(x, y); });
  EXPECT_NEAR(onScreen.columns, onPaper.columns, 1);
  EXPECT_NEAR(onScreen.rows, onPaper.rows, 1);
  const auto [screenMissing, screenTotal] = unmatched(onScreen, onPaper);
  const auto [paperMissing, paperTotal] = unmatched(onPaper, onScreen);
  EXPECT_GT(screenTotal, 1000);
  EXPECT_LE(screenMissing, screenTotal / 100) << "of " << screenTotal;
  EXPECT_LE(paperMissing, paperTotal / 100) << "of " << paperTotal;
}

// Every printable character at 10 and 8 characters per inch on the VGA screen, each drawn in a
// cell of its own: each leaves ink round its cell, the space none.
TEST(Picture, FontSpecimenOnTheScreen) {
  useVgaOnly();
  const PrinterDescription page;
  GraphSettings s;
  setGraphDefaults(s, page);
  s.x.length = s.x.maximum = page.pageWidth;
  s.y.length = s.y.maximum = page.pageHeight;
  PlotState plot;
  ASSERT_EQ((beginPlot(plot, s, page, kScreenDevice), plot.plotErrorCode), 0);
  const platform::Framebuffer& fb = gr::framebuffer();
  Real y = 5.7;
  for (const Real cpi : {10.0, 8.0}) {
    setTextStyle(plot, cpi, 1, 0, 0, 6, 0, 0);
    for (int code = 32; code <= 126; ++code) {
      const int column = (code - 32) % 48, row = (code - 32) / 48;
      const Real cx = 0.2 + column / cpi, cy = y - row * 0.25;
      moveTo(plot, cx, cy);
      drawChar(plot, static_cast<std::uint8_t>(code));
      // Ink within a cell width and two cell heights of the glyph's centre.
      const int px = pixelX(plot, cx) + (fb.width - 1 - plot.width) / 2;
      const int py = plot.height - pixelY(plot, cy);
      const int half = static_cast<int>(plot.xDpi / cpi / 2);
      int inside = 0;
      for (int dy = -2 * half; dy <= 2 * half; ++dy)
        for (int dx = -half; dx <= half; ++dx) inside += fb.at(px + dx, py + dy) != 0;
      if (code == ' ') {
        EXPECT_EQ(inside, 0);
      } else {
        EXPECT_GT(inside, 1) << static_cast<char>(code) << " at " << cpi;
      }
    }
    y -= 0.7;
  }
  setTextStyle(plot, 10, 1, 0, 0, 6, 0, 0);
  moveTo(plot, 0.2, y);
  drawText(plot, "The quick brown fox jumps over the lazy dog 0.25 -1.5E-03 Il1| O0o Q9g");
  if (const char* dir = std::getenv("VEXA_PICTURE_DIR"))
    platform::writePng(fb, std::string(dir) + "/stroke-font.png");
  endPlot(plot);
}

}  // namespace
}  // namespace vexa::plot
