// Decodes a captured printer stream (text and the bit-image graphics of a 9-pin dot-matrix
// printer, with the sequences of a printer description) into pictures of its pages, for the
// tests and for users without such a printer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/framebuffer.h"
#include "plot/printer_description.h"

namespace vexa::tools {

// One page: width x height pixels at `dpi` dots per inch in both directions, 1 where ink is.
// Row 0 is the top of the paper.
struct PrintedPage {
  int dpi = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;

  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] != 0;
  }
};

// Splits stream at form feeds into pages and draws each as the printer would: characters in
// the stroke font at 10 per inch, graphics lines of 8 pins 1/72 inch apart at the density of
// their prefix. The graphics prefixes are sequence 0 (at description.xDpiHigh) and sequence 1
// (at xDpiLow) of the description, their column count in their last two bytes, low byte
// first; the common bit-image commands (ESC K, L, Y, Z, *) and line spacings (ESC 0, 1, 2, 3,
// A, J, @) are known as well. Other escape sequences are skipped. A page is as wide as the
// widest line and as tall as its last line; an empty stream gives no page.
std::vector<PrintedPage> decodePrinterStream(std::string_view stream,
                                             const plot::PrinterDescription& description, int dpi);

// The page as a two-colour picture (black ink on white) for the PNG writer.
platform::Framebuffer pageToFramebuffer(const PrintedPage& page);

}  // namespace vexa::tools
