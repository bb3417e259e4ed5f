// Commands of the main screen that the program does not have yet. Each is called from the key
// table under the name it will keep, and does nothing for now.
#pragma once

namespace vexa::app {

void dataEditor();        // ^D  edit the data pairs
void graphCommand();      // ^G  graph menu
void chooseOutputFile();  // ^K  pick the output file name
void listSolution();      // ^L  list the current solution
void solveCommand();      // ^N  run the chosen type of fit
void readDataFile();      // ^R  read a data file
void saveDataFile();      // ^S  save the problem
void evaluationTable();   // ^Y  tabulate the function

}  // namespace vexa::app
