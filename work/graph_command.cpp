// The graph command.
#include "work/graph_command.h"

#include "fit/compiler.h"
#include "graph/graph_screen.h"
#include "work/compile_function.h"
#include "work/main_screen.h"

namespace vexa::work {

// Converts the freshly compiled function to postfix in place before the graph menu uses it; a
// failed compile skips the redraw.
void graphCommand() {
  if (!compileFunction()) return;
  fit::toPostfix(fit::functionCode);
  graph::graphScreen(fit::functionCode);
  redrawMainScreen();
}

}  // namespace vexa::work
