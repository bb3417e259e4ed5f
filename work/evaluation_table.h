// The evaluation table (^Y): f(x) at evenly spaced x with the constants' current values, on the
// screen and, when the output goes to the printer or a disk file, to the output channel.
#pragma once

namespace vexa::work {

// The command: compiles, opens the output channel when one is chosen, asks for the range and
// the number of steps on the message row (^Y keeps the stored values of the fields not yet
// reached, Esc ends the command), writes the table and waits for a key.
void evaluationTable();

}  // namespace vexa::work
