// The graph command.
#include "work/graph_command.h"

#include "fit/compiler.h"
#include "graph/graph_screen.h"
#include "work/compile_function.h"
#include "work/main_screen.h"

namespace vexa::work {

// Passes the compiled program to the graph menu, then repaints the main screen; without a program
// neither step runs.
void graphCommand() {
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  graph::graphScreen(*program);
  redrawMainScreen();
}

}  // namespace vexa::work
