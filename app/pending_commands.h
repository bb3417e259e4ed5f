// Commands of the main screen that the program does not have yet. Each is called from the key
// table under the name it will keep, and does nothing for now.
#pragma once

namespace vexa::app {

void graphCommand();     // ^G  graph menu
void listSolution();     // ^L  list the current solution
void solveCommand();     // ^N  run the chosen type of fit
void evaluationTable();  // ^Y  tabulate the function

}  // namespace vexa::app
