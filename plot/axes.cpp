// Axes, ticks, labels, grids and the automatic scale.
#include "plot/axes.h"

#include <algorithm>
#include <cmath>

#include "core/real_format.h"
#include "plot/stroke_text.h"

namespace vexa::plot {

std::string formatLabel(Real value, int decimals, int format) {
  const core::RealKind kind = format == 0   ? core::RealKind::Natural
                              : format == 1 ? core::RealKind::Scientific
                                            : core::RealKind::Auto;
  return core::formatReal(value, 0, core::RealFormat{kind, static_cast<std::int16_t>(decimals)},
                          true);
}

namespace {

// One axis seen along its own direction: "along" is the axis' working range, "across" the
// other axis'; `vertical` tells which pixel direction "along" is.
struct AxisFrame {
  bool vertical;
  Real a0, a1;    // working range along the axis
  Real c0, c1;    // working range across it
  Real upAcross;  // working units per inch across
};

// A line at position u along the axis from across-position c to c + length.
void crossLine(PlotState& plot, const AxisFrame& f, Real u, Real c, Real cEnd) {
  if (f.vertical) {
    drawLine(plot, c, u, cEnd, u);
  } else {
    drawLine(plot, u, c, u, cEnd);
  }
}

void drawAxis(PlotState& plot, AxisSettings& axis, const AxisFrame& f) {
  const LineStyle savedLine = plot.lineStyle;
  const TextStyle savedText = plot.textStyle;
  plot.textStyle.angle = f.vertical ? 90 * kDegreesToRadians : 0;

  const std::uint16_t majorGrid = axis.grid >= kMajorGrid ? kGridPattern : 0;
  const std::uint16_t minorGrid = axis.grid == kMinorGrid ? kGridPattern : 0;
  const bool logarithmic = axis.scale == kLogarithmic;
  Real m0 = axis.minimum, m1 = axis.maximum;
  int majors = axis.majorDivisions, minors = axis.minorDivisions;
  if (logarithmic) {
    m0 = std::trunc(f.a0);
    if (m0 < f.a0) m0 += 1;  // the first whole decade at or above the axis start
    m1 = std::trunc(f.a1);
    if (m0 >= m1) m0 -= 1;
    majors = nearestInt(m1 - m0);
    if (minors != 0 && minors != 1) minors = 9;
  } else if (m0 == 0 && m1 == 0) {
    m0 = f.a0;
    m1 = f.a1;
  }

  // The axis line and the opposite border.
  setLineStyle(plot, kSolidPattern, 1, 1.0, true);
  if (f.vertical) {
    drawLine(plot, f.c0, f.a0, f.c0, f.a1);
    drawLine(plot, f.c1, f.a0, f.c1, f.a1);
  } else {
    drawLine(plot, f.a0, f.c0, f.a1, f.c0);
    drawLine(plot, f.a0, f.c1, f.a1, f.c1);
  }
  setLineStyle(plot, kSolidPattern, 1, 1.0, false);

  if (majors < 1) majors = 1;
  const Real step = (m1 - m0) / majors;
  const Real majorTick = kMajorTick * f.upAcross;
  const Real labelOffset = f.upAcross / plot.textStyle.linesPerInch;
  const Real cell = f.vertical ? cellHeight(plot) : cellWidth(plot);
  for (int i = 0; i <= majors; ++i) {
    const Real v = m0 + i * step;
    if (majorGrid != 0) {
      setLineStyle(plot, majorGrid, 1, 1.0, false);
      plot.patternPosition = 1.0;
      crossLine(plot, f, v, f.c0, f.c1);
      setLineStyle(plot, kSolidPattern, 1, 1.0, false);
    }
    crossLine(plot, f, v, f.c0, f.c0 + majorTick);
    crossLine(plot, f, v, f.c1, f.c1 - majorTick);
    const std::string t =
        formatLabel(logarithmic ? std::pow(10.0, v) : v, axis.decimals, axis.numberFormat);
    const Real centred = v - (static_cast<Real>(t.size()) - 1) * cell / 2;
    if (f.vertical) {
      moveTo(plot, f.c0 - labelOffset, centred);
    } else {
      moveTo(plot, centred, f.c0 - labelOffset);
    }
    drawText(plot, t);
  }

  if (minorGrid != 0) setLineStyle(plot, minorGrid, 1, 1.0, false);
  if (minors >= 2) {
    const Real minorStep = step / minors;
    const Real minorTick = kMinorTick * f.upAcross;
    for (int i = -1; i <= majors; ++i)
      for (int k = 1; k <= minors - 1; ++k) {
        const Real u = logarithmic ? safeLog10((k + 1) * std::pow(10.0, m0 + i * step))
                                   : m0 + i * step + k * minorStep;
        if (u < f.a0 || u > f.a1) continue;
        if (minorGrid != 0) {
          plot.patternPosition = 1.0;
          crossLine(plot, f, u, f.c0, f.c1);
        }
        crossLine(plot, f, u, f.c0, f.c0 + minorTick);
        crossLine(plot, f, u, f.c1, f.c1 - minorTick);
      }
  }

  plot.lineStyle = savedLine;
  plot.textStyle = savedText;
}

}  // namespace

void drawXAxis(PlotState& plot, AxisSettings& axis) {
  drawAxis(plot, axis,
           {false, plot.x.workingMinimum, plot.x.workingMaximum, plot.y.workingMinimum,
            plot.y.workingMaximum, plot.y.unitsPerInch});
}

void drawYAxis(PlotState& plot, AxisSettings& axis) {
  drawAxis(plot, axis,
           {true, plot.y.workingMinimum, plot.y.workingMaximum, plot.x.workingMinimum,
            plot.x.workingMaximum, plot.x.unitsPerInch});
}

namespace {

// True when v lies within rounding noise of a whole number.
bool whole(Real v) { return std::abs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::abs(v)); }

}  // namespace

void niceScale(Real& min, Real& max, std::uint8_t& majors, std::uint8_t& decimals) {
  if (max < min) std::swap(min, max);
  const Real r = max - min;
  if (!(r > 0) || !std::isfinite(r)) return;
  int e = nearestInt(std::log(1 / r) / std::log(10.0)) + 1;
  Real f = 1.0;
  for (int i = 0; i < std::abs(e); ++i) f *= 10;
  if (e < 0) f = 1 / f;
  decimals = static_cast<std::uint8_t>(e > 0 ? e : 0);
  if (f * r > 10) {
    e -= 1;
    f /= 10;
  }
  // Products such as 0.07 x 100 = 7.000000000000001 count as whole: the range must not grow by
  // a unit for a rounding error.
  const Real fmin = f * min, fmax = f * max;
  const Real a = whole(fmin) ? std::round(fmin) : std::floor(fmin);
  const Real b = whole(fmax) ? std::round(fmax) : std::ceil(fmax);
  int n = nearestInt(b - a);
  if (n < 4) n *= 2;
  majors = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
  min = a / f;
  max = b / f;
}

}  // namespace vexa::plot
