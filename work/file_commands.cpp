// Saving and reading data files, and choosing the output file, from the main screen.
#include "work/file_commands.h"

#include <fstream>
#include <string>

#include "filechooser/file_chooser.h"
#include "files/data_file.h"
#include "fit/problem.h"
#include "platform/host_files.h"
#include "plot/graph_settings.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "work/data_editor.h"
#include "work/main_screen.h"

namespace vexa::work {

using files::DataFileRead;
using files::dataFileText;
using files::readDataText;
using fit::problem;

namespace {

constexpr int kFieldColumn = 28;  // the file fields of the settings panel
constexpr int kFieldWidth = 45;
constexpr int kReadRow = 8;
constexpr int kSaveRow = 9;
constexpr int kOutputRow = 10;
constexpr std::size_t kMessageRoom = 79 - 15;  // the row less "    Any key... "

// Lets the user pick a name in the settings field on row `row`, whose text is name; redraws the
// settings. False when the choice was cancelled or the name emptied.
bool chooseInField(std::string& name, int row) {
  screen::setWindow(1, 1, 80, 25);
  screen::gotoXY(kFieldColumn, row);
  const bool chosen = chooseFileName(name, kFieldWidth);
  drawSettings();
  return chosen;
}

// The name and what is wrong with it on the message row; a long name shows its end.
void showFileMessage(const std::string& name, std::string_view complaint) {
  const std::size_t room = kMessageRoom - complaint.size();
  const std::string shown =
      name.size() <= room ? name : "..." + name.substr(name.size() - room + 3);
  showMessage(shown + std::string(complaint));
}

}  // namespace

bool chooseFileName(std::string& name, int width) {
  std::string prompt;
  bool cancelled = false;
  filechooser::chooseFile(name, prompt, problem.insertMode, cancelled, screen::fieldAttribute,
                          width, screen::windowColours);
  return !cancelled && !name.empty();
}

bool openRegularFile(const std::string& name, std::ifstream& in) {
  if (platform::isRegularFile(name)) in.open(name, std::ios::binary);
  return in.is_open();
}

void saveDataFile() {
  if (!chooseInField(problem.dataFileName, kSaveRow)) return;
  const std::string& name = problem.dataFileName;
  // A device, a FIFO, a directory or a loop of links is never replaced by a file.
  const platform::FileKind kind = platform::fileKind(name);
  if (kind != platform::FileKind::Regular && kind != platform::FileKind::Missing) {
    showFileMessage(name, " = <not a file: not saved!>");
    return;
  }
  if (!platform::replaceFile(name, dataFileText(problem, plot::graphSettings)))
    showMessage("*** Disk access error ***");
}

void readDataFile() {
  if (!chooseInField(problem.dataFilePattern, kReadRow)) return;
  const std::string name = problem.dataFilePattern;
  std::ifstream in;
  if (!openRegularFile(name, in)) {
    showFileMessage(name, " = <Bad Filename!>");
    return;
  }
  problem.dataFileName = name;
  files::DataFileLosses losses;
  if (readDataText(in, problem, plot::graphSettings, &losses) == DataFileRead::NotDataFile) {
    showFileMessage(name, " = <not a Vexa data file!>");
    problem.dataFileName.clear();
  }
  resetDataEditorView();
  mainScreen.editor = EditPos{};
  redrawMainScreen();
  // What the tables could not hold is said over the problem as it was read.
  if (losses.any()) showMessage(files::lossMessage(losses));
}

void chooseOutputFile() { chooseInField(problem.outputFileName, kOutputRow); }

}  // namespace vexa::work
