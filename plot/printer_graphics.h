// Printed graphs: the band raster a graph is drawn into for the printer, the printer-ready
// test, and the sending of the raster as bit-image lines wrapped in the control sequences of
// the printer description.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/printer_description.h"

namespace vexa::plot {

// Limits of the raster: at most 91 bands of at most 1501 bytes in each set.
constexpr int kMaxRasterWidth = 1500;
constexpr int kMaxRasterBands = 90;

// The picture of one printed graph, in bands of pixel rows as the print head prints them; band
// 0 is at the bottom of the page. Medium and Low: one set; in band b the byte of column x holds
// rows 8b..8b+7, row 8b + r in bit r. High: two sets; row 16b + r of column x is bit r div 2 of
// byte x of band b, in the first set when r is odd and in the second when r is even.
struct PrinterRaster {
  std::uint8_t resolution = 0;       // PrinterResolution it was laid out for
  int width = 0;                     // largest pixel column: every band has width + 1 bytes
  int bands = 0;                     // B: bands 0..B in each set
  std::vector<std::uint8_t> first;   // (B + 1) * (width + 1) bytes, band 0 first
  std::vector<std::uint8_t> second;  // the same for the even rows at High, else empty

  bool empty() const { return first.empty(); }
  // The bytes of band b of a set (0 first, 1 second).
  std::uint8_t* band(int set, int b);
};

// Bytes a raster of B + 1 bands of width + 1 bytes takes, as the memory check counts them.
std::size_t rasterNeed(int width, int bands, bool high);
// Lays the raster out for resolution and clears it; releaseRaster gives the memory back.
void allocateRaster(PrinterRaster& raster, std::uint8_t resolution, int width, int bands);
void releaseRaster(PrinterRaster& raster);

// Sets the dot at pixel column px, row py (origin bottom left). A dot outside the raster's
// bands is dropped.
void setRasterDot(PrinterRaster& raster, int px, int py);

enum class PrintResult { Done, Cancelled, OutputError };

// Sends the raster to the printer: for every band from the top of the page down, margin
// spaces, the graphics prefix, the band's bytes (26 sent as 28, which the raster keeps) and
// the feed sequence, then the reset sequence. After each band a waiting Esc (read through
// pollKey) cancels with the reset sequence; other keys are dropped; a failed write stops at
// once without sending more.
PrintResult printRaster(PrinterRaster& raster, const PrinterDescription& description, int margin);

}  // namespace vexa::plot
