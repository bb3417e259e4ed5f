// The graph command (^G): the function compiled as the commands compile it, then the graph menu.
#pragma once

namespace vexa::work {

// Compiles the function (an error is shown and ends the command, as does an empty function),
// runs the graph menu with the compiled function and redraws the main screen.
void graphCommand();

}  // namespace vexa::work
