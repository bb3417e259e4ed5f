// Axes, ticks, grids and labels measured on a 200-dpi printer raster; the automatic scale.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "plot/axes.h"
#include "plot/stroke_text.h"
#include "tests/plot/raster_fixture.h"

namespace vexa::plot {
namespace {

TEST(NiceScale, WholeUnitsDivisionsAndDecimals) {
  struct Case {
    Real min, max, wantMin, wantMax;
    int majors, decimals;
  };
  const Case cases[] = {
      {0.3, 7.1, 0, 8, 8, 0},     {-0.0123, 0.0456, -0.02, 0.05, 7, 2},
      {0.5, 0.7, 0.5, 0.7, 4, 2}, {7.1, 0.3, 0, 8, 8, 0},  // given the wrong way round
      {0.232, 7.168, 0, 8, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    Real min = c.min, max = c.max;
    std::uint8_t majors = 0, decimals = 9;
    niceScale(min, max, majors, decimals);
    EXPECT_NEAR(min, c.wantMin, 1e-12);
    EXPECT_NEAR(max, c.wantMax, 1e-12);
    EXPECT_EQ(majors, c.majors);
    EXPECT_EQ(decimals, c.decimals);
  }
  Real min = 3, max = 3;
  std::uint8_t majors = 10, decimals = 2;
  niceScale(min, max, majors, decimals);  // no range: nothing to divide
  EXPECT_EQ(min, 3);
  EXPECT_EQ(max, 3);
  EXPECT_EQ(majors, 10);
}

TEST(FormatLabel, AxisFormatsWithTrailingZerosRemoved) {
  EXPECT_EQ(formatLabel(0.25, 2, 2), "0.25");
  EXPECT_EQ(formatLabel(0.5, 2, 2), "0.5");
  EXPECT_EQ(formatLabel(1, 2, 2), "1");
  EXPECT_EQ(formatLabel(0, 2, 2), "0");
  EXPECT_EQ(formatLabel(1000, 2, 0), "1000");
  EXPECT_EQ(formatLabel(3.14159, 3, 0), "3.142");
}

class Axes : public RasterPlot {
 protected:
  // The pixel columns lit on one row of the raster.
  std::set<int> litColumns(int py) {
    std::set<int> columns;
    for (int px = 0; px <= plot_.width; ++px)
      if (dot(px, py)) columns.insert(px);
    return columns;
  }
  int column(Real working) const { return pixelX(plot_, working); }
  std::set<int> columnsOf(const std::vector<Real>& values) const {
    std::set<int> out;
    for (const Real v : values) out.insert(column(std::log10(v)));
    return out;
  }
};

TEST_F(Axes, LogarithmicAxisHasDecadesAndTheirMultiples) {
  s_.x.scale = kLogarithmic;
  s_.x.minimum = 0.55;
  s_.x.maximum = 2500;
  s_.x.minorDivisions = 4;  // any value from 2 up gives the nine multiples
  begin();
  const int majorRow = 15, minorRow = 5;  // 0.075 and 0.025 inch above the axis
  drawXAxis(plot_, s_.x);
  EXPECT_EQ(litColumns(majorRow), columnsOf({1, 10, 100, 1000}));
  std::vector<Real> all = {1, 10, 100, 1000, 0.6, 0.7, 0.8, 0.9, 2000};
  for (Real decade : {1.0, 10.0, 100.0})
    for (int k = 2; k <= 9; ++k) all.push_back(k * decade);
  EXPECT_EQ(litColumns(minorRow), columnsOf(all));
  inkAndClear();

  for (const int minors : {0, 1}) {
    s_.x.minorDivisions = static_cast<std::uint8_t>(minors);
    drawXAxis(plot_, s_.x);
    EXPECT_EQ(litColumns(minorRow), columnsOf({1, 10, 100, 1000})) << minors;
    inkAndClear();
  }
  EXPECT_EQ(s_.x.majorDivisions, 10);  // the decades are not written back
}

TEST_F(Axes, MajorDivisionsZeroDrawOneDivision) {
  s_.x.maximum = 4;
  s_.x.majorDivisions = 0;
  s_.x.minorDivisions = 0;
  begin();
  drawXAxis(plot_, s_.x);
  EXPECT_EQ(litColumns(15), (std::set<int>{column(0), column(4)}));
}

TEST_F(Axes, MinorGridDotsEveryTickMajorGridOnlyTheMajorOnes) {
  s_.x.maximum = 4;
  s_.x.majorDivisions = 2;
  s_.x.minorDivisions = 2;  // minor ticks at 1 and 3
  const int midRow = 300;   // the middle of the plot area
  const auto litInColumn = [this](int px) {
    int n = 0;
    for (int py = 0; py <= plot_.height; ++py) n += dot(px, py);
    return n;
  };
  s_.x.grid = kMinorGrid;
  begin();
  drawXAxis(plot_, s_.x);
  EXPECT_EQ(litColumns(midRow).size(), 0u);  // between the dots, on this row ...
  const int dots = litInColumn(column(1));
  EXPECT_NEAR(dots, plot_.height / 4, 3);  // ... but every fourth pixel up the minor tick
  EXPECT_NEAR(litInColumn(column(2)), plot_.height / 4 + 2 * 20 * 3 / 4, 8);
  inkAndClear();

  s_.x.grid = kMajorGrid;
  drawXAxis(plot_, s_.x);
  EXPECT_EQ(litInColumn(column(1)), 2 * 11);  // two solid minor ticks of 0.05 inch, no grid
  EXPECT_GT(litInColumn(column(2)), plot_.height / 4);
  inkAndClear();

  s_.x.grid = kNoGrid;
  drawXAxis(plot_, s_.x);
  EXPECT_EQ(litInColumn(column(2)), 2 * 21);  // two major ticks of 0.1 inch
}

TEST_F(Axes, YLabelsReadUpwardsCentredOnTheirTicks) {
  plot_.x.margin = 1;  // room left of the axis for the labels
  s_.x.length = 4;
  s_.x.maximum = 4;
  s_.y.maximum = 1;
  s_.y.majorDivisions = 4;
  s_.y.decimals = 2;
  s_.y.numberFormat = 2;
  begin();
  drawYAxis(plot_, s_.y);
  std::vector<std::uint8_t> axis = plot_.raster.first;
  axis.insert(axis.end(), plot_.raster.second.begin(), plot_.raster.second.end());
  const int axisColumn = column(0);
  inkAndClear();

  // The labels alone, written where they belong: 1/6 inch left of the axis, centred on their
  // ticks, at 90 degrees.
  setTextStyle(plot_, 10, 1, 90, 0, 6, 0, 0);
  const Real ch = cellHeight(plot_);
  for (const auto& [v, text] : std::vector<std::pair<Real, std::string>>{
           {0, "0"}, {0.25, "0.25"}, {0.5, "0.5"}, {0.75, "0.75"}, {1, "1"}}) {
    moveTo(plot_, -plot_.x.unitsPerInch / 6, v - static_cast<Real>(text.size() - 1) * ch / 2);
    drawText(plot_, text);
  }
  std::vector<std::uint8_t> labels = plot_.raster.first;
  labels.insert(labels.end(), plot_.raster.second.begin(), plot_.raster.second.end());
  // Left of the axis line the axis drew exactly the labels.
  const std::size_t stride = static_cast<std::size_t>(plot_.width + 1);
  int compared = 0;
  for (std::size_t i = 0; i < axis.size(); ++i) {
    if (static_cast<int>(i % stride) >= axisColumn) continue;
    EXPECT_EQ(axis[i], labels[i]) << "column " << i % stride;
    compared += labels[i] != 0;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace vexa::plot
