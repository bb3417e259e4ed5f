// A graphics picture in memory: what the graphics kernel draws into and what a device shows in
// place of the text screen while a graph is on the display, with the lines of the graph on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vector_page.h"

namespace vexa::platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// width x height pixels, each an index into the 16-entry palette; row 0 is the top row.
// xAspect / yAspect is the shape of one pixel (width / height) on the display it imitates, so
// that a presenter can show the picture in its true proportions.
struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height entries, row-major
  std::array<Rgb, 16> palette{};
  int xAspect = 10000;
  int yAspect = 10000;
  VectorPage page;  // the graph on it as lines, when the plot engine drew one

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool operator==(const Framebuffer&) const = default;
};

}  // namespace vexa::platform
