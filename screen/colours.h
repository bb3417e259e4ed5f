// Colour settings shared by the boxed screens and the field editors; vexa's start-up sets them
// from the display and the command line.
#pragma once

#include <cstdint>

namespace vexa::screen {

// Colours of the boxed screens (file chooser, data-file reader, data editor).
struct WindowColours {
  std::uint8_t border = 0x71;
  std::uint8_t text = 0x74;
  std::uint8_t header = 0x71;
  std::uint8_t cursor = 0x4E;
};

inline constexpr WindowColours colourWindowColours{0x71, 0x74, 0x71, 0x4E};
inline constexpr WindowColours monoWindowColours{0x78, 0x78, 0x78, 0x07};

extern WindowColours windowColours;
// Attribute of an input field while it is edited.
extern std::uint8_t fieldAttribute;

}  // namespace vexa::screen
