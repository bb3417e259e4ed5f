// How a graph of data and function looks: headings, symbol size, and per axis its length on
// paper, range, labels, scale and grid, plus the screen colours and the printer resolution.
// One record (`graphSettings`) for the whole run; the data file saves and restores it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/real.h"
#include "plot/printer_description.h"

namespace vexa::plot {

// Values of the byte fields. The fields themselves are plain bytes, because a data file may
// hold any value there (the reader keeps the low 8 bits); every user of a field copes with a
// value outside its list.
enum PrinterResolution : std::uint8_t { kHigh = 0, kMedium = 1, kLow = 2 };
enum AxisScale : std::uint8_t { kLinear = 0, kLogarithmic = 1 };
enum GridMode : std::uint8_t { kNoGrid = 0, kMajorGrid = 1, kMinorGrid = 2 };

constexpr int kMaxHeadingLength = 80;

// Display names of the byte fields, indexed by value. Each is written over the previous name at
// the same place, so the names of one field share one width and the trailing blanks count.
inline constexpr std::array<std::string_view, 3> kResolutionNames = {"High  ", "Medium", "Low   "};
inline constexpr std::array<std::string_view, 3> kNumberFormatNames = {"Natural   ", "Scientific",
                                                                       "Auto      "};
inline constexpr std::array<std::string_view, 2> kScaleNames = {"Linear", "Log   "};
inline constexpr std::array<std::string_view, 3> kGridNames = {"None ", "Major", "Minor"};

struct AxisSettings {
  Real length = 1;                   // inches on paper, 1.0 .. page size - 1.0
  Real minimum = 0;                  // value at the start of the axis
  Real maximum = 0;                  // value at its end; minimum >= maximum: not chosen yet
  std::uint8_t decimals = 2;         // decimal places of the labels, 0..9
  std::uint8_t majorDivisions = 10;  // labelled divisions, 1..99
  std::uint8_t minorDivisions = 1;   // unlabelled subdivisions of each major one, 0..99
  std::uint8_t numberFormat = 2;     // label format: 0 Natural, 1 Scientific, 2 Auto
  std::uint8_t scale = kLinear;      // AxisScale
  std::uint8_t grid = kNoGrid;       // GridMode
};

struct GraphSettings {
  std::uint8_t resolution = kHigh;  // PrinterResolution of the printer raster
  std::string heading;              // above the plot area, at most 80 characters
  std::string xHeading;             // under the x axis
  std::string yHeading;             // beside the y axis
  AxisSettings x;
  AxisSettings y;
  std::uint8_t colour = 0;      // drawing colour on screen; 0: the display's highest colour
  std::uint8_t background = 0;  // background colour on screen
  std::uint8_t symbolSize = 5;  // data symbols, fiftieths of an inch, 1..9
};

extern GraphSettings graphSettings;

// The plot engine's defaults: every field as in the struct, with the axis lengths derived
// from the page (page width - 1.0 for x, page height - 1.0 for y).
void setGraphDefaults(GraphSettings& settings, const PrinterDescription& page);

// Start-up's reset after the defaults: ranges 0, headings empty, resolution High, colour 0,
// symbol size 5 (the rest is kept).
void resetGraphSettings(GraphSettings& settings);

// The display name of value in names; a value outside the list (a data file may hold one)
// shows as its number, padded to the names' width.
std::string displayName(std::span<const std::string_view> names, std::uint8_t value);

}  // namespace vexa::plot
