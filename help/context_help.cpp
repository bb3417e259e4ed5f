// Context help over vexa's screens, and the search for its help file.
#include "help/context_help.h"

#include "help/viewer.h"
#include "platform/install_paths.h"
#include "screen/screen_save.h"

namespace vexa::help {

namespace {

std::function<std::string()> g_helpFilePath;

}  // namespace

void setHelpFilePath(std::function<std::string()> helpFilePath) {
  g_helpFilePath = std::move(helpFilePath);
}

std::string contextHelpFile(std::string_view helpFilePath) {
  // VEXA_HELP as it stands; else beside the executable or in the installation's data folder;
  // else the name itself, which the viewer's own fallback looks for in the current directory.
  return platform::helpFileLocation(helpFilePath).value_or(std::string(helpFilePath));
}

void contextHelp(int context) {
  saveAppScreen();
  screen::ScreenSave save;
  screen::saveScreen(save);
  if (!viewer.helpOpen && g_helpFilePath) openHelp(contextHelpFile(g_helpFilePath()));
  if (viewer.helpOpen) showHelp(context);
  screen::restoreScreenAndFree(save);
}

}  // namespace vexa::help
