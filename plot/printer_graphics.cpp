// The printer raster and the sending of a printed graph.
#include "plot/printer_graphics.h"

#include <algorithm>
#include <string>

#include "platform/printer.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"

namespace vexa::plot {

// Collects a page's dots in bands of byte columns and sends them to the printer as bit-image
// lines. allocateRaster has to run first, as it sizes and zeroes the buffers; setRasterDot then
// ORs dots in through this accessor, and printRaster walks the bands from the highest index down
// to 0. After releaseRaster the raster counts as empty, so dots are dropped and printing returns
// Done without sending.
std::uint8_t* PrinterRaster::band(int set, int b) {
  std::vector<std::uint8_t>& bytes = set == 0 ? first : second;
  return bytes.data() + static_cast<std::size_t>(b) * static_cast<std::size_t>(width + 1);
}

// Counts one band more per set than allocateRaster takes: width 899 with 59 bands at High gives 2
// * 61 * 900 = 109800 bytes, against 108000 allocated.
std::size_t rasterNeed(int width, int bands, bool high) {
  const std::size_t one = static_cast<std::size_t>(bands + 2) * static_cast<std::size_t>(width + 1);
  return high ? 2 * one : one;
}

void allocateRaster(PrinterRaster& raster, std::uint8_t resolution, int width, int bands) {
  raster.resolution = resolution;
  raster.width = width;
  raster.bands = bands;
  const std::size_t size =
      static_cast<std::size_t>(bands + 1) * static_cast<std::size_t>(width + 1);
  raster.first.assign(size, 0);
  if (resolution == kHigh) {
    raster.second.assign(size, 0);
  } else {
    raster.second.clear();
  }
}

void releaseRaster(PrinterRaster& raster) {
  raster.first = {};
  raster.second = {};
  raster.width = 0;
  raster.bands = 0;
}

void setRasterDot(PrinterRaster& raster, int px, int py) {
  // width and bands are the largest indexes, not counts, so px == width and b == bands still lie
  // inside.
  if (px < 0 || px > raster.width || py < 0 || raster.empty()) return;
  const bool high = raster.resolution == kHigh;
  const int b = high ? py / 16 : py / 8;
  if (b > raster.bands) return;
  int set = 0;
  int bit = py % 8;
  if (high) {
    const int r = py % 16;
    // At High, row 37 is band 2 with r = 5, so bit 2 of the first set; row 36 has r = 4 and lands
    // on bit 2 of the second.
    set = r % 2 == 1 ? 0 : 1;
    bit = r / 2;
  }
  raster.band(set, b)[px] |= static_cast<std::uint8_t>(1u << bit);
}

namespace {

constexpr std::uint8_t kEndOfFile = 26;  // would end the stream on some printer paths
constexpr std::uint8_t kEndOfFileStandIn = 28;

// One graphics line: margin spaces, the prefix, the band's bytes, the feed and a line end.
void sendLine(std::uint8_t* bytes, int width, int margin, const std::string& prefix,
              const std::string& feed) {
  // Changes the raster itself before the bytes are copied into line: the dot of bit 1 moves to bit
  // 2, and the line keeps its length.
  std::replace(bytes, bytes + width + 1, kEndOfFile, kEndOfFileStandIn);
  std::string line(static_cast<std::size_t>(std::max(margin, 0)), ' ');
  line += prefix;
  line.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(width + 1));
  line += feed;
  line += "\r\n";
  platform::printerWrite(line);
}

}  // namespace

PrintResult printRaster(PrinterRaster& raster, const PrinterDescription& description, int margin) {
  if (raster.empty()) return PrintResult::Done;
  const auto& seq = description.sequences;
  const bool high = raster.resolution == kHigh;
  const std::string& prefix =
      raster.resolution == kLow ? seq[kGraphicsPrefixLow] : seq[kGraphicsPrefixHigh];
  if (!high) platform::printerWrite(seq[kBandFeed]);
  for (int b = raster.bands; b >= 0; --b) {
    if (high) {
      sendLine(raster.band(0, b), raster.width, margin, prefix, seq[kInterleaveFeed]);
      sendLine(raster.band(1, b), raster.width, margin, prefix, seq[kBandFeedHigh]);
    } else {
      sendLine(raster.band(0, b), raster.width, margin, prefix, "");
    }
    // Polled before the flush, so the flush on the cancel path covers this band as well as the
    // reset.
    if (pollKey() == platform::key::Esc) {
      platform::printerWrite(seq[kResetSequence] + "\r\n");
      return platform::printerFlush() ? PrintResult::Cancelled : PrintResult::OutputError;
    }
    if (!platform::printerFlush()) return PrintResult::OutputError;
  }
  platform::printerWrite(seq[kResetSequence] + "\r\n");
  return platform::printerFlush() ? PrintResult::Done : PrintResult::OutputError;
}

}  // namespace vexa::plot
