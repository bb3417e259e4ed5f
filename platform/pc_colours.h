// The PC's 16 colours as terminals take them: the ANSI colour numbers, the VGA palette and
// the nearest entries of the 256-colour palette.
#pragma once

#include <cstdint>

namespace vexa::platform {

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue
// and red, cyan and brown. Index with colour & 7; the bright half adds 8 (or 60 to an SGR).
constexpr int ANSI_INDEX[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA palette, 0xRRGGBB.
constexpr std::uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The nearest entries of the 256-colour palette's cube and grey ramp, which (unlike its first
// 16 entries) do not depend on the user's palette.
constexpr int XTERM256_INDEX[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                    240, 63, 83, 87, 203, 207, 227, 231};

}  // namespace vexa::platform
