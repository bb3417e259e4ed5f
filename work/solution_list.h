// The list command (^L): the solution report on the screen and, when the output goes to the
// printer or a disk file, once more to the output channel.
#pragma once

namespace vexa::work {

// Compiles the function (a syntax error ends the command), opens the output channel when one
// is chosen (nothing is listed when that fails), lists the report on the cleared screen and to
// the channel, waits for a key and draws the main screen again.
void listSolution();

}  // namespace vexa::work
