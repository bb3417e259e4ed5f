// The shared colour settings.
#include "screen/colours.h"

namespace vexa::screen {

WindowColours windowColours = colourWindowColours;
std::uint8_t fieldAttribute = 0x30;

}  // namespace vexa::screen
