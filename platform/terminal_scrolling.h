// Whether and how the terminal scrolls a band of rows, judged from its description (TERM and
// terminfo) unless VEXA_SCROLL says.
#pragma once

#include "platform/output_style.h"
#include "platform/terminfo.h"

namespace vexa::platform {

// Chooses the scroll form. `forced` (VEXA_SCROLL) "off" turns scrolling off. Otherwise the
// terminal needs a description (null: none was found) with a scrolling region (csr), and
// either scroll up and down by n lines (indn, rin) or insert and delete n lines (il, dl), the
// first preferred, each in the one form the renderer sends.
ScrollForm chooseScrolling(const char* forced, const TerminalDescription* description);

// chooseScrolling with VEXA_SCROLL and the description of TERM.
ScrollForm scrollingFromEnvironment();

}  // namespace vexa::platform
