// The printer description file, the band raster and the printing of a graph.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"
#include "plot/printer_description.h"
#include "plot/printer_graphics.h"
#include "tests/support/environment.h"

namespace vexa::plot {
namespace {

// Checks the path from a printer description to the bytes sent: text is parsed into page sizes,
// densities and control sequences, dots are set in a band raster, and printRaster turns both into
// a stream. Expected streams are put together from the description's own sequences plus literal
// raster bytes, including zeros. Printing tests need the capture in place before the printer is
// opened, and supply keys through the key poll to cancel at a chosen band.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Eleven lines: page width and height, the high and low x densities, the y density, then six
// sequences. Each sequence starts with its count, so "3 27 51 1" stands for the three bytes 27, 51
// and 1.
constexpr const char* kBuiltInFile =
    "7.5\n6.0\n120\n60\n72\n4 27 76 132 3\n4 27 75 194 1\n3 27 51 1\n3 27 51 23\n3 27 51 24\n"
    "5 27 65 12 27 50\n";

TEST(PrinterDescription, TheBuiltInFileGivesTheBuiltInValues) {
  PrinterDescription d;
  // Width and sequences are spoilt first, so they can match the built-in values only if the parser
  // really fills them in.
  d.pageWidth = 1;
  d.sequences = {};
  std::vector<int> bad;
  parsePrinterDescription(kBuiltInFile, d, &bad);
  const PrinterDescription builtIn;
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(d.pageWidth, builtIn.pageWidth);
  EXPECT_EQ(d.pageHeight, builtIn.pageHeight);
  EXPECT_EQ(d.xDpiHigh, 120);
  EXPECT_EQ(d.xDpiLow, 60);
  EXPECT_EQ(d.yDpi, 72);
  EXPECT_EQ(d.sequences, builtIn.sequences);
}

TEST(PrinterDescription, LinesReadAsDescribed) {
  PrinterDescription d;
  parsePrinterDescription(
      "8.0 inches wide\r\n10  rest ignored\r\n360\r\n$50\r\n180\r\n"
      "12 1 2 3 4 5 6 7 8 9 10 11 12\r\n0\r\n2 283 -1 and more\r\n3 27 51 23\r\n"
      "3 27 51 24\r\n1 12\r\n",
      d);
  EXPECT_EQ(d.pageWidth, 8.0);
  EXPECT_EQ(d.pageHeight, 10.0);
  EXPECT_EQ(d.xDpiHigh, 104);  // the low byte of 360
  // A dollar sign marks a hexadecimal number: $50 is 80.
  EXPECT_EQ(d.xDpiLow, 0x50);
  EXPECT_EQ(d.yDpi, 180);
  EXPECT_EQ(d.sequences[0], bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));  // a count of 12 keeps 10
  EXPECT_EQ(d.sequences[1], "");                                      // count 0: nothing sent
  EXPECT_EQ(d.sequences[2], bytes({27, 255}));                        // low 8 bits of each
  // The one byte replaces the five built-in ones; nothing of the old sequence remains.
  EXPECT_EQ(d.sequences[5], bytes({12}));
}

TEST(PrinterDescription, UnreadableAndMissingLinesKeepTheirValues) {
  struct Case {
    const char* text;
    std::vector<int> bad;
  };
  // Bad lines are numbered from 1. 256 is refused like 0, since its low byte is 0. "4 27 76"
  // promises four values and has two. An empty line is bad, whereas a count of 0 is a valid empty
  // sequence. Lines past the end of the text are reported too.
  const Case cases[] = {
      {"wide\n-2\n0\n256\nx\n4 27 76\n\n3 a b c\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"7.0\n5.0\n", {3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  const PrinterDescription builtIn;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PrinterDescription d;
    std::vector<int> bad;
    parsePrinterDescription(c.text, d, &bad);
    EXPECT_EQ(bad, c.bad);
    EXPECT_EQ(d.xDpiHigh, builtIn.xDpiHigh);
    EXPECT_EQ(d.yDpi, builtIn.yDpi);
    EXPECT_EQ(d.sequences, builtIn.sequences);
  }
  PrinterDescription d;
  // The list of bad lines is optional, and good lines take effect although later ones are missing.
  parsePrinterDescription("7.0\n5.0\n", d);
  EXPECT_EQ(d.pageWidth, 7.0);
  EXPECT_EQ(d.pageHeight, 5.0);
}

TEST(PrinterDescription, MissingFileKeepsEverything) {
  PrinterDescription d;
  // A width of 3 differs from the built-in 7.5, so resetting to the defaults would be noticed as
  // well.
  d.pageWidth = 3;
  EXPECT_FALSE(readPrinterDescription("/nonexistent/printer.grf", d));
  EXPECT_EQ(d.pageWidth, 3);
  const std::string path = ::testing::TempDir() + "printer.grf";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before it is read.
  std::ofstream(path) << kBuiltInFile;
  EXPECT_TRUE(readPrinterDescription(path, d));
  EXPECT_EQ(d.pageWidth, 7.5);
  std::remove(path.c_str());
}

TEST(PrinterRaster, DotsLandInTheirBandAndBit) {
  PrinterRaster medium;
  allocateRaster(medium, kMedium, 900, 54);
  EXPECT_EQ(medium.first.size(), 55u * 901u);
  EXPECT_TRUE(medium.second.empty());
  // Row 30 is in band 30 / 8 = 3, at bit 30 % 8 = 6.
  setRasterDot(medium, 5, 8 * 3 + 6);
  EXPECT_EQ(medium.band(0, 3)[5], 1 << 6);

  PrinterRaster high;
  allocateRaster(high, kHigh, 900, 54);
  // Row 45 is in band 45 / 16 = 2 at offset 13. The two sets share the offsets by parity, and
  // halving gives the bit: 13 / 2 = 6 in whole numbers.
  setRasterDot(high, 7, 16 * 2 + 13);  // odd row: first set, bit 6
  setRasterDot(high, 7, 16 * 2 + 4);   // even row: second set, bit 2
  EXPECT_EQ(high.band(0, 2)[7], 1 << 6);
  EXPECT_EQ(high.band(1, 2)[7], 1 << 2);
  // Outside the raster nothing is touched (and nothing breaks).
  setRasterDot(high, 901, 0);
  setRasterDot(high, -1, 0);
  // Band 54, the last, ends at row 879, so row 880 is the first one outside.
  setRasterDot(high, 0, 16 * 55);
  for (std::uint8_t b : high.first) EXPECT_TRUE(b == 0 || b == 1 << 6);
}

// Printing into a captured stream, with keys offered to the cancel checks.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capturing comes before opening, so the output goes to the string and not to a device.
    platform::capturePrinterOutput(&out_);
    ASSERT_EQ(platform::openPrinter(), 0);
  }
  void TearDown() override {
    platform::closePrinter();
    platform::capturePrinterOutput(nullptr);
    setKeyPoll({});
  }
  // Each poll takes one key, and after the last one it reports none. The closure owns its copy of
  // the list and its position, so it stays valid after this call returns.
  void keys(std::vector<platform::Key> k) {
    setKeyPoll([k, i = std::size_t{0}]() mutable -> std::optional<platform::Key> {
      if (i == k.size()) return std::nullopt;
      return k[i++];
    });
  }
  std::string out_;
  PrinterDescription page_;
};

TEST_F(Printing, MediumBandsGoTopFirstWithTheirSequences) {
  PrinterRaster r;
  allocateRaster(r, kMedium, 2, 1);  // 3 columns, bands 0 and 1
  setRasterDot(r, 0, 9);             // band 1, bit 1
  setRasterDot(r, 1, 1);             // band 0: rows 1, 3 and 4 make 26 ...
  setRasterDot(r, 1, 3);
  setRasterDot(r, 1, 4);
  const std::string prefix = page_.sequences[kGraphicsPrefixHigh];
  // The left margin of 2 becomes two spaces before each band. Band 1 goes out before band 0, and a
  // band always sends its full 3 columns, empty ones included.
  EXPECT_EQ(printRaster(r, page_, 2), PrintResult::Done);
  // 26 is 2 + 8 + 16 and 28 is 4 + 8 + 16: the dot of row 1 moves up to row 2, the others stay.
  EXPECT_EQ(out_, page_.sequences[kBandFeed] + "  " + prefix + bytes({2, 0, 0}) + "\r\n" + "  " +
                      prefix + bytes({0, 28, 0}) + "\r\n" +  // ... which goes out as 28
                      page_.sequences[kResetSequence] + "\r\n");
}

TEST_F(Printing, LowUsesItsOwnPrefixAndEmptySequencesSendNothing) {
  page_.sequences[kBandFeed] = "";
  PrinterRaster r;
  // Maxima of 0 still leave one band of one column, the smallest raster that prints.
  allocateRaster(r, kLow, 0, 0);
  EXPECT_EQ(printRaster(r, page_, 0), PrintResult::Done);
  EXPECT_EQ(out_, page_.sequences[kGraphicsPrefixLow] + bytes({0}) + "\r\n" +
                      page_.sequences[kResetSequence] + "\r\n");
}

TEST_F(Printing, EscCancelsAfterBothPassesOfTheCurrentHighBand) {
  const auto& s = page_.sequences;
  // A High band takes two passes, one for each set, with the interleave feed between them and the
  // full band feed after the second.
  const std::string band = s[kGraphicsPrefixHigh] + bytes({0}) + s[kInterleaveFeed] + "\r\n" +
                           s[kGraphicsPrefixHigh] + bytes({0}) + s[kBandFeedHigh] + "\r\n";
  PrinterRaster r;
  allocateRaster(r, kHigh, 0, 2);
  keys({platform::key::Esc});
  EXPECT_EQ(printRaster(r, page_, 0), PrintResult::Cancelled);
  // Two of the three bands are left out, but the reset sequence is still sent, so the printer does
  // not keep the graph's line spacing.
  EXPECT_EQ(out_, band + s[kResetSequence] + "\r\n");

  out_.clear();
  // A check reads a single key, so Esc behind another key takes effect one band later.
  keys({platform::Key{'x'}, platform::key::Esc});  // the first check drops x, the second finds Esc
  EXPECT_EQ(printRaster(r, page_, 0), PrintResult::Cancelled);
  EXPECT_EQ(out_, band + band + s[kResetSequence] + "\r\n");
}

TEST(PrinterOutput, ReadyTestAndWriteErrors) {
  testing::Environment env;
  env.set("VEXA_PRINTER", "/nonexistent/dir/printer");
  EXPECT_FALSE(platform::printerReady());
  EXPECT_FALSE(platform::printerIsOpen());

  // A full device: the ready test fails as soon as the line is pushed out.
  env.set("VEXA_PRINTER", "/dev/full");
  EXPECT_FALSE(platform::printerReady());

  // Writing fails half way: printing stops at the first check, silently.
  env.set("VEXA_PRINTER", "/dev/full");
  ASSERT_EQ(platform::openPrinter(), 0);
  PrinterRaster r;
  allocateRaster(r, kMedium, 100, 50);
  // A failed write has a result of its own, so the caller can tell it from a cancelled print.
  EXPECT_EQ(printRaster(r, PrinterDescription{}, 5), PrintResult::OutputError);
  platform::closePrinter();
}

}  // namespace
}  // namespace vexa::plot
