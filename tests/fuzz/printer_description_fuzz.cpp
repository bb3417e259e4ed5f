// Fuzz target: any bytes as a printer description file, then a printed graph laid out and
// drawn with it. Nothing may crash or reach outside the raster, whatever the page and
// densities the file gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/printer.h"
#include "plot/plot_engine.h"
#include "plot/printer_description.h"
#include "plot/printer_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa::plot;
  PrinterDescription description;
  parsePrinterDescription(std::string_view(reinterpret_cast<const char*>(data), size), description);
  static std::string printed;
  printed.clear();
  vexa::platform::capturePrinterOutput(&printed);
  GraphSettings settings;
  setGraphDefaults(settings, description);
  settings.x.maximum = 1;
  settings.y.maximum = 1;
  for (std::uint8_t resolution : {kHigh, kMedium, kLow}) {
    settings.resolution = resolution;
    PlotState plot;
    plot.x.margin = plot.y.margin = 0.3;
    beginPlot(plot, settings, description, kPrinterDevice);
    if (plot.plotErrorCode == 0) {
      setLineStyle(plot, kSolidPattern, 3, 1.0, false);
      drawLine(plot, -1, -1, 2, 2);
      drawLine(plot, 0, 1, 1, 0);
      printRaster(plot.raster, description, 5);
    }
    endPlot(plot);
  }
  vexa::platform::capturePrinterOutput(nullptr);
  return 0;
}
