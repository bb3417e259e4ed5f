// The printer description: page size, dot densities and the six control sequences of the
// dot-matrix printer that printed graphs go to. Built-in values suit the common 9-pin command
// set; start-up replaces them from the description file "printer.grf" when there is one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/real.h"

namespace vexa::plot {

// The control sequences, in the order of the description file.
enum PrinterSequence : int {
  kGraphicsPrefixHigh = 0,  // before every graphics line at High and Medium
  kGraphicsPrefixLow = 1,   // before every graphics line at Low
  kInterleaveFeed = 2,      // after the first pass of a High band
  kBandFeedHigh = 3,        // after the second pass of a High band
  kBandFeed = 4,            // once, before the first band at Medium and Low
  kResetSequence = 5,       // after the last band, and when printing is cancelled
};
constexpr int kPrinterSequences = 6;
constexpr int kMaxSequenceLength = 10;

struct PrinterDescription {
  Real pageWidth = 7.5;         // printable width of a graph, inches
  Real pageHeight = 6.0;        // printable height, inches
  std::uint8_t xDpiHigh = 120;  // horizontal density of sequence 0 (High and Medium)
  std::uint8_t xDpiLow = 60;    // horizontal density of sequence 1 (Low)
  std::uint8_t yDpi = 72;       // distance of the print head's pins; High prints twice as many rows
  // Each at most kMaxSequenceLength bytes, sent as they are.
  std::array<std::string, kPrinterSequences> sequences = {
      std::string("\x1b\x4c\x84\x03", 4),      // ESC "L", 900 columns
      std::string("\x1b\x4b\xc2\x01", 4),      // ESC "K", 450 columns
      std::string("\x1b\x33\x01", 3),          // ESC "3", 1/216 inch line spacing
      std::string("\x1b\x33\x17", 3),          // ESC "3" 23
      std::string("\x1b\x33\x18", 3),          // ESC "3" 24
      std::string("\x1b\x41\x0c\x1b\x32", 5),  // ESC "A" 12, then ESC "2"
  };
};

// The description in force; start-up fills it.
extern PrinterDescription printerDescription;

// The name of the description file, looked for in the current directory.
inline constexpr const char* kPrinterDescriptionFile = "printer.grf";

// Reads the eleven lines of a description file's text into description. A line that reads as
// described replaces its field; a line that does not (a number line without a number, a page
// size that is not above 0, a density whose low byte is 0, a sequence line without a count or
// with fewer bytes than its count says) and a missing line leave that field as it was. The
// numbers of the lines left so (1-based) go to badLines when given.
void parsePrinterDescription(std::string_view text, PrinterDescription& description,
                             std::vector<int>* badLines = nullptr);

// Reads the description file at path as parsePrinterDescription does. Returns false, leaving
// description as it was, when the file cannot be opened.
bool readPrinterDescription(const std::string& path, PrinterDescription& description,
                            std::vector<int>* badLines = nullptr);

}  // namespace vexa::plot
