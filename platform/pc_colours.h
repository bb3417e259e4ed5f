// The PC's 16 colours as terminals take them: the VGA palette, the ANSI colour numbers, the
// nearest entries of the 256-colour palette, and the PC colour nearest to any RGB value.
#pragma once

#include <array>

#include "platform/framebuffer.h"

namespace vexa::platform {

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue
// and red, cyan and brown. Index with colour & 7; the bright half adds 8 (or 60 to an SGR).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA palette: the colours the text screen shows and the graphics kernel starts with.
constexpr std::array<Rgb, 16> kVgaRgb = {{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

// The nearest entries of the 256-colour palette's cube and grey ramp, which (unlike its first
// 16 entries) do not depend on the user's palette.
constexpr int kXterm256Index[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                    240, 63, 83, 87, 203, 207, 227, 231};

// Squared distance of two colours in RGB.
constexpr int rgbDistance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The PC colour (0..15) nearest to c, for terminals that show only those.
constexpr int nearestPcColour(const Rgb& c) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (rgbDistance(c, kVgaRgb[static_cast<std::size_t>(i)]) <
        rgbDistance(c, kVgaRgb[static_cast<std::size_t>(best)]))
      best = i;
  return best;
}

}  // namespace vexa::platform
