// The printer-stream decoder: a small model of a 9-pin printer's head and paper.
#include "tools/printer_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot/stroke_font.h"

namespace vexa::tools {
namespace {

// What was put on one page, in inches from its top left.
struct Dot {
  // Kept in inches until finish(), because the page's pixel size is known only when the last dot
  // is in.
  double x0, x1, y0, y1;  // a rectangle of ink
};

// A form feed resets x and y but leaves lineSpacing, so a spacing set on one page holds on the
// next.
struct Head {
  double x = 0;  // inches from the left edge
  double y = 0;  // inches from the top of the page
  double lineSpacing = 1.0 / 6;
};

class PageBuilder {
 public:
  explicit PageBuilder(int dpi) : dpi_(dpi) {}

  void dot(double x0, double x1, double y0, double y1) {
    dots_.push_back({x0, x1, y0, y1});
    extend(x1, y1);
  }
  // A stroke from (xa, ya) to (xb, yb), one ink pixel wide.
  void stroke(double xa, double ya, double xb, double yb) {
    const double step = 1.0 / dpi_;
    const double length = std::hypot(xb - xa, yb - ya);
    // Two samples per pixel of length, so neighbouring dots overlap and the line has no gaps: 0.05
    // inch at 144 dpi gives 14 steps and 15 dots. The minimum of 1 keeps the division by n defined
    // and lets a stroke of no length leave ink.
    const int n = std::max(1, static_cast<int>(length / step * 2));
    for (int i = 0; i <= n; ++i) {
      const double x = xa + (xb - xa) * i / n, y = ya + (yb - ya) * i / n;
      dot(x, x + step, y, y + step);
    }
  }
  // Also called without ink, to reserve room. It marks the page as used, so a page of spaces alone
  // still comes out, as a blank picture.
  void extend(double x, double y) {
    width_ = std::max(width_, x);
    height_ = std::max(height_, y);
    used_ = true;
  }
  bool used() const { return used_; }

  PrintedPage finish() const {
    PrintedPage page;
    page.dpi = dpi_;
    page.width = std::max(1, static_cast<int>(std::ceil(width_ * dpi_)));
    // The minimum of 1 covers an extent of zero, as when only spaces stand on the top line.
    page.height = std::max(1, static_cast<int>(std::ceil(height_ * dpi_)));
    page.ink.assign(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height),
                    0);
    for (const Dot& d : dots_) {
      // The 1e-9 keeps an edge that rounding left just below a whole pixel on that pixel. Pin 1 at
      // 144 dpi covers rows 2 and 3; at 60 dpi a pin is 0.83 pixel high and still gets one row.
      const int xa = static_cast<int>(std::floor(d.x0 * dpi_ + 1e-9));
      const int xb = std::max(xa + 1, static_cast<int>(std::floor(d.x1 * dpi_ + 1e-9)));
      const int ya = static_cast<int>(std::floor(d.y0 * dpi_ + 1e-9));
      const int yb = std::max(ya + 1, static_cast<int>(std::floor(d.y1 * dpi_ + 1e-9)));
      // The index depends on this clipping: a glyph point with b = 9 on the top line lies at 7/72
      // - 0.12, about 0.023 inch above the paper.
      for (int y = std::max(ya, 0); y < std::min(yb, page.height); ++y)
        for (int x = std::max(xa, 0); x < std::min(xb, page.width); ++x)
          page.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                   static_cast<std::size_t>(x)] = 1;
    }
    return page;
  }

 private:
  int dpi_;
  std::vector<Dot> dots_;
  double width_ = 0, height_ = 0;
  bool used_ = false;
};

constexpr double kPinPitch = 1.0 / 72;
constexpr double kCharWidth = 1.0 / 10;

// A character at the head: the stroke glyph in a cell 1/10 inch wide, standing on the
// line's baseline 7/72 inch below the head.
void printCharacter(PageBuilder& page, const Head& head, std::uint8_t code) {
  const auto words = plot::glyphWords(code);
  const double cx = head.x + kCharWidth / 2, baseline = head.y + 7 * kPinPitch;
  const double cell = kCharWidth * 1.2;  // glyph rows 3..9 span one cell height
  double px = 0, py = 0;
  bool first = true;
  for (const std::int16_t w : words) {
    // Tens are the column, units the row, and the sign is the pen: a positive word draws from the
    // previous point, a negative or first one just moves there. So 75 gives a = 7, b = 5, a point
    // 0.02 inch right of the centre and 0.04 above the baseline.
    const int a = std::abs(w) / 10;
    int b = std::abs(w) % 10;
    // Unit 0 stands for a row below the baseline: b = -3 puts the point 0.12 inch under it.
    if (b == 0) b = -3;
    const double x = cx + (a - 5) / 12.0 * cell, y = baseline - (b - 3) / 6.0 * cell;
    if (!first && w > 0) page.stroke(px, py, x, y);
    px = x;
    py = y;
    first = false;
  }
  page.extend(head.x + kCharWidth, head.y + head.lineSpacing);
}

// One bit-image line: columns of 8 pins, bit 7 the top pin, at `density` columns per inch.
void printGraphics(PageBuilder& page, Head& head, std::string_view data, int density) {
  const double w = 1.0 / density;
  for (std::size_t c = 0; c < data.size(); ++c) {
    const auto bits = static_cast<std::uint8_t>(data[c]);
    for (int pin = 0; pin < 8; ++pin)
      if (bits & (0x80 >> pin)) {
        const double x = head.x + static_cast<double>(c) * w, y = head.y + pin * kPinPitch;
        page.dot(x, x + w, y, y + kPinPitch);
      }
  }
  // Moved after the loop, since x above counts from the line's start; 240 columns at density 120
  // advance it 2 inches.
  head.x += static_cast<double>(data.size()) * w;
  page.extend(head.x, head.y + 8 * kPinPitch);
}

int densityOfMode(int m) {
  switch (m) {
    case 0: return 60;
    case 1:
    case 2: return 120;
    case 3: return 240;
    case 4: return 80;
    case 5: return 72;
    case 6: return 90;
    case 7: return 144;
    default: return 0;
  }
}

}  // namespace

std::vector<PrintedPage> decodePrinterStream(std::string_view stream,
                                             const plot::PrinterDescription& description, int dpi) {
  std::vector<PrintedPage> pages;
  PageBuilder page(dpi);
  Head head;
  std::size_t i = 0;
  const std::string_view high = description.sequences[plot::kGraphicsPrefixHigh];
  const std::string_view low = description.sequences[plot::kGraphicsPrefixLow];
  // Reads past the end give 0, so a command cut short gets zero parameters.
  auto byteAt = [&](std::size_t k) {
    return k < stream.size() ? static_cast<std::uint8_t>(stream[k]) : std::uint8_t{0};
  };
  // A graphics line of count columns starting at stream position start.
  auto graphics = [&](std::size_t start, std::size_t count, int density) {
    // start is limited first; otherwise the unsigned difference below could wrap round.
    start = std::min(start, stream.size());  // a command cut off by the end of the stream
    count = std::min(count, stream.size() - start);
    // A density of 0 draws nothing, yet i still moves past the data so that it is not printed as
    // text.
    if (density > 0) printGraphics(page, head, stream.substr(start, count), density);
    i = start + count;
  };
  // Needs at least two bytes, which the size checks below ensure; final bytes 128 and 2 mean 640
  // columns.
  auto prefixCount = [](std::string_view prefix) {
    const std::size_t n = prefix.size();
    return static_cast<std::size_t>(static_cast<std::uint8_t>(prefix[n - 2])) +
           256 * static_cast<std::size_t>(static_cast<std::uint8_t>(prefix[n - 1]));
  };
  while (i < stream.size()) {
    const std::string_view rest = stream.substr(i);
    // Tested before the ESC commands, which could otherwise claim a prefix that itself starts with
    // ESC and draw it at a fixed density. The size check also keeps an empty sequence from
    // matching everywhere.
    if (high.size() >= 3 && rest.starts_with(high)) {
      graphics(i + high.size(), prefixCount(high), description.xDpiHigh);
      continue;
    }
    if (low.size() >= 3 && rest.starts_with(low)) {
      graphics(i + low.size(), prefixCount(low), description.xDpiLow);
      continue;
    }
    const std::uint8_t c = byteAt(i);
    if (c == 27) {
      const std::uint8_t command = byteAt(i + 1);
      const std::size_t n = byteAt(i + 2) + 256u * byteAt(i + 3);
      switch (command) {
        case 'K': graphics(i + 4, n, 60); continue;
        case 'L':
        case 'Y': graphics(i + 4, n, 120); continue;
        case 'Z': graphics(i + 4, n, 240); continue;
        case '*': {
          const std::size_t count = byteAt(i + 3) + 256u * byteAt(i + 4);
          const int density = densityOfMode(byteAt(i + 2));
          // An unknown mode is taken to have three bytes per column: a count of 100 skips 300
          // bytes.
          graphics(i + 5, density > 0 ? count : count * 3, density);
          continue;
        }
        case '0':
          head.lineSpacing = 1.0 / 8;
          i += 2;
          continue;
        case '1':
          head.lineSpacing = 7.0 / 72;
          i += 2;
          continue;
        case '2':
          head.lineSpacing = 1.0 / 6;
          i += 2;
          continue;
        case '3':
          head.lineSpacing = byteAt(i + 2) / 216.0;
          i += 3;
          continue;
        case 'A':
          head.lineSpacing = byteAt(i + 2) / 72.0;
          i += 3;
          continue;
        case 'J':
          // Feeds the paper at once, by 1/9 inch for 24, and leaves lineSpacing alone.
          head.y += byteAt(i + 2) / 216.0;
          i += 3;
          continue;
        case '@':
          head.lineSpacing = 1.0 / 6;
          i += 2;
          continue;
        default: i += 2; continue;  // a command of one letter without parameters
      }
    }
    ++i;
    switch (c) {
      case '\r': head.x = 0; break;
      case '\n': head.y += head.lineSpacing; break;
      case '\b': head.x = std::max(0.0, head.x - kCharWidth); break;
      case '\f':
        // A page that nothing extended is dropped, so a form feed at the very start, or a second
        // one in a row, gives no blank page.
        if (page.used()) pages.push_back(page.finish());
        page = PageBuilder(dpi);
        head.x = head.y = 0;
        break;
      default:
        if (c >= 32) {
          if (c != ' ') printCharacter(page, head, c);
          head.x += kCharWidth;
          page.extend(head.x, head.y);
        }
    }
  }
  if (page.used()) pages.push_back(page.finish());
  return pages;
}

platform::Framebuffer pageToFramebuffer(const PrintedPage& page) {
  platform::Framebuffer fb;
  fb.width = page.width;
  fb.height = page.height;
  fb.palette[0] = {255, 255, 255};
  fb.palette[1] = {0, 0, 0};
  fb.pixels = page.ink;
  return fb;
}

}  // namespace vexa::tools
