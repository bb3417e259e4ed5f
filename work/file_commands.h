// The main screen's file commands: saving the problem to a data file (^S), reading one (^R) and
// choosing the report output file (^K), each picking its name with the file chooser in its
// field of the settings panel.
#pragma once

#include <fstream>
#include <string>

namespace vexa::work {

// Lets the user pick a file in a name field of width characters at the cursor, whose text is
// name, in the shared insert mode and the chooser's colours. False when the choice was
// cancelled or the name emptied.
bool chooseFileName(std::string& name, int width);

// Opens name for binary reading, but only a regular file: a pipe or a device could keep the
// reading waiting. False when it is none or cannot be opened.
bool openRegularFile(const std::string& name, std::ifstream& in);

// ^S: writes the problem and the graph layout to the file chosen in the save field. The file is
// replaced only when the whole new one is on the disk; otherwise "*** Disk access error ***"
// and the old file stays as it was.
void saveDataFile();

// ^R: reads the file chosen in the read field into the problem and the graph layout, then
// redraws the main screen with the editor's cursor at the start of the function.
void readDataFile();

// ^K: the name of the report output file.
void chooseOutputFile();

}  // namespace vexa::work
