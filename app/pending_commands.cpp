// Placeholders for the commands still to come; see pending_commands.h.
#include "app/pending_commands.h"

namespace vexa::app {

void dataEditor() {}
void graphCommand() {}
void chooseOutputFile() {}
void listSolution() {}
void solveCommand() {}
void readDataFile() {}
void saveDataFile() {}
void evaluationTable() {}

}  // namespace vexa::app
