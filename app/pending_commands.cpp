// Placeholders for the commands still to come; see pending_commands.h.
#include "app/pending_commands.h"

namespace vexa::app {

void dataEditor() {}
void graphCommand() {}
void chooseOutputFile() {}
void readDataFile() {}
void saveDataFile() {}

}  // namespace vexa::app
