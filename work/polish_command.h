// The polish command (F2 on the main screen): the refined fit of `vexa --solve --refine` from
// the constants' current values, with a line of its progress, the panel of ^N when it falls
// back on the search, and the report of ^L with the polish's section after it.
#pragma once

namespace vexa::work {

// For the function fits (types 0 and 1) with marked constants and data: compiles the function,
// runs the refined fit (Esc stops it, and the interruption dialog of ^N stops the search, with
// the constants put back as they were before the command), then lists the report of the
// constants it ends with and the polish's section on the screen and, as ^O says, once more to
// the printer or the disk file, and draws the main screen again. The constants keep the values
// the fit ends with. Every other case says why on the message row and changes nothing.
void polishCommand();

}  // namespace vexa::work
