// A plot on a printer raster of known resolution, for tests that measure what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/printer.h"
#include "plot/plot_engine.h"
#include "plot/stroke_text.h"

namespace vexa::plot {

struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  bool empty() const { return x1 < x0; }
  double centreX() const { return (x0 + x1) / 2.0; }
  double centreY() const { return (y0 + y1) / 2.0; }
};

// A plot on a High printer raster of 200 dots per inch each way: a page of 5 x 3 inches
// whose plot area is the whole page, x 0 .. 5 and y 0 .. 3, so that one working unit is one
// inch. begin() opens it with a solid line and labels at 10 characters per inch.
class RasterPlot : public ::testing::Test {
 protected:
  static constexpr double kDpi = 200;  // one working unit is one inch: 200 pixels

  void SetUp() override {
    platform::capturePrinterOutput(&printed_);
    page_.pageWidth = 5;
    page_.pageHeight = 3;
    page_.xDpiHigh = 200;
    page_.yDpi = 100;  // doubled at High
    setGraphDefaults(s_, page_);
    s_.x.length = 5;
    s_.x.maximum = 5;
    s_.y.length = 3;
    s_.y.maximum = 3;
    plot_.x.margin = plot_.y.margin = 0;
  }
  void TearDown() override {
    endPlot(plot_);
    platform::capturePrinterOutput(nullptr);
  }
  void begin() {
    beginPlot(plot_, s_, page_, kPrinterDevice);
    ASSERT_EQ(plot_.plotErrorCode, 0) << plot_.plotErrorText;
    setLineStyle(plot_, kSolidPattern, 1, 1.0, false);
    setTextStyle(plot_, 10, 1, 0, 0, 6, 0, 0);
  }
  bool dot(int px, int py) {
    const int r = py % 16;
    const std::uint8_t b = plot_.raster.band(r % 2 == 1 ? 0 : 1, py / 16)[px];
    return (b >> (r / 2)) & 1;
  }
  // The ink's bounding box in pixels, then the raster cleared.
  Box inkAndClear() {
    Box box;
    for (int py = 0; py <= plot_.height; ++py)
      for (int px = 0; px <= plot_.width; ++px)
        if (dot(px, py)) {
          box.x0 = std::min(box.x0, px);
          box.x1 = std::max(box.x1, px);
          box.y0 = std::min(box.y0, py);
          box.y1 = std::max(box.y1, py);
        }
    std::fill(plot_.raster.first.begin(), plot_.raster.first.end(), 0);
    std::fill(plot_.raster.second.begin(), plot_.raster.second.end(), 0);
    return box;
  }

  std::string printed_;
  PrinterDescription page_;
  GraphSettings s_;
  PlotState plot_;
};

}  // namespace vexa::plot
