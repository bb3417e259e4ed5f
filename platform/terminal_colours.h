// How many colours the terminal shows and how PC attributes are sent to it, judged from the
// environment (TERM, COLORTERM, NO_COLOR, VEXA_COLOURS) and the terminal description.
#pragma once

#include "platform/renderer.h"

namespace vexa::platform {

struct ColourSetup {
  ColourMode mode;
  int count;  // what the device reports: 2 means monochrome
};

// Chooses the colour setup. `forced` (VEXA_COLOURS: "2", "8", "16", "256", "24bit") wins;
// then NO_COLOR set non-empty, TERM unset or "dumb", or a terminal described with fewer than
// 8 colours give monochrome; TERM=linux gives bold-as-bright; COLORTERM truecolor/24bit the
// exact VGA colours; otherwise the 16 ANSI colours (256 reported when the terminal has them).
// terminfoColours is the described colour count, 0 when the description has none, -1 when
// there is no description.
ColourSetup chooseColours(const char* term, const char* colorTerm, const char* noColor,
                          const char* forced, int terminfoColours);

// The "colors" number of TERM's compiled terminal description: 0 when it has none, -1 when no
// readable description is found.
int terminfoColours(const char* term);

// chooseColours with the values of this process's environment.
ColourSetup coloursFromEnvironment();

}  // namespace vexa::platform
