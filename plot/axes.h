// The frame of a graph: the x and y axes with major and minor ticks on all four sides, the
// labels of the major ticks, the dotted grids and the decades of logarithmic axes; and the
// rule that turns a range found in the data into a range of whole units.
#pragma once

#include <cstdint>
#include <string>

#include "plot/plot_engine.h"

namespace vexa::plot {

constexpr std::uint16_t kGridPattern = 0x8888;  // one pixel on, three off
constexpr Real kMajorTick = 0.1;                // inches
constexpr Real kMinorTick = 0.05;

// The x axis at the bottom of the plot area, its mirror at the top, labels below; the grid
// patterns come from axis.grid. Line and text style are kept.
void drawXAxis(PlotState& plot, AxisSettings& axis);
// The y axis at the left, its mirror at the right, labels to the left reading upwards.
void drawYAxis(PlotState& plot, AxisSettings& axis);

// The text of a label: the value with the axis' decimals and number format (0 Natural,
// 1 Scientific, 2 Auto; any other value counts as Auto), no padding, trailing zeros of the
// fraction removed.
std::string formatLabel(Real value, int decimals, int format);

// Widens min .. max to whole units of a power of ten and chooses the number of major divisions
// and the decimals of the labels. A range of zero (or one that is not a number) is left as it
// is, with majors and decimals unchanged.
void niceScale(Real& min, Real& max, std::uint8_t& majors, std::uint8_t& decimals);

}  // namespace vexa::plot
