// The graph layout record and its start values.
#include "plot/graph_settings.h"

namespace vexa::plot {

// Holds the run's settings record, fills it with page-dependent defaults that the start-up reset
// then partly overwrites, and turns its byte fields into fixed-width text.
GraphSettings graphSettings;

void setGraphDefaults(GraphSettings& settings, const PrinterDescription& page) {
  settings = GraphSettings{};
  // A page 1 inch wide or less gives a length of 0 or below, which beginPlot rejects with
  // kPlotBadAxes.
  settings.x.length = page.pageWidth - 1.0;
  settings.y.length = page.pageHeight - 1.0;
}

void resetGraphSettings(GraphSettings& settings) {
  // Equal limits count as not chosen, so setAutomaticRanges will take both ranges from the data.
  for (AxisSettings* axis : {&settings.x, &settings.y}) {
    axis->minimum = 0;
    axis->maximum = 0;
  }
  settings.heading.clear();
  settings.xHeading.clear();
  settings.yHeading.clear();
  settings.resolution = kHigh;
  settings.colour = 0;
  settings.symbolSize = 5;
}

std::string displayName(std::span<const std::string_view> names, std::uint8_t value) {
  if (value < names.size()) return std::string(names[value]);
  std::string number = std::to_string(value);
  // The size test keeps resize from cutting a longer number; 7 among the five-character grid names
  // becomes 7 and four blanks, covering the previous name.
  if (!names.empty() && number.size() < names[0].size()) number.resize(names[0].size(), ' ');
  return number;
}

}  // namespace vexa::plot
