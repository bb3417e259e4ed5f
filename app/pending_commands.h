// Commands of the main screen that the program does not have yet. Each is called from the key
// table under the name it will keep, and does nothing for now.
#pragma once

namespace vexa::app {

void dataEditor();        // ^D  edit the data pairs
void graphCommand();      // ^G  graph menu
void chooseOutputFile();  // ^K  pick the output file name
void readDataFile();      // ^R  read a data file
void saveDataFile();      // ^S  save the problem

}  // namespace vexa::app
