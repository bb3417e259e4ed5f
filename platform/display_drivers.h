// The display families linked into the programs, each with its graphics modes: resolution,
// colours and pixel shape.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace vexa::platform::graphics {

// Aspect ratios are those of the hardware on a 4:3 monitor: xAspect / yAspect = pixel width /
// pixel height, so 640 x 480 has square pixels and a 640 x 200 pixel is 2.4 times as tall as wide.
// The first mode of a driver is the one opened when the display is detected.
inline constexpr DisplayDriver cgaDriver{
    "CGA",
    {{"CGA", 640, 200, 1, 4167, 10000}, {"MCGA", 640, 480, 1, 10000, 10000}},
    2};
inline constexpr DisplayDriver egaVgaDriver{
    "EGA/VGA",
    {{"VGA", 640, 480, 15, 10000, 10000}, {"EGA", 640, 350, 15, 7292, 10000}},
    2};
inline constexpr DisplayDriver hercDriver{"Herc", {{"Herc", 720, 348, 1, 6444, 10000}}, 1};
inline constexpr DisplayDriver attDriver{"AT&T", {{"AT&T", 640, 400, 1, 8333, 10000}}, 1};
inline constexpr DisplayDriver pc3270Driver{"PC 3270", {{"PC 3270", 720, 350, 1, 6481, 10000}}, 1};

// Registers the display drivers above, in their order. False at the first that fails, with its
// display name, ": " and the graphics kernel's message in failure.
bool registerLinkedDrivers(std::string& failure);

}  // namespace vexa::platform::graphics
