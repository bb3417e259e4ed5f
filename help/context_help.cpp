// Context help over vexa's screens, and the search for its help file.
#include "help/context_help.h"

#include "help/viewer.h"
#include "platform/program_location.h"
#include "screen/console.h"
#include "screen/screen_save.h"

namespace vexa::help {

namespace {

std::function<std::string()> g_helpFilePath;

}  // namespace

void setHelpFilePath(std::function<std::string()> helpFilePath) {
  g_helpFilePath = std::move(helpFilePath);
}

std::string contextHelpFile(std::string_view helpFilePath) {
  std::string named = platform::environmentValue(HELP_FILE_VARIABLE);
  if (!named.empty()) return named;
  const std::size_t slash = helpFilePath.find_last_of("\\/");
  const std::string_view name =
      slash == std::string_view::npos ? helpFilePath : helpFilePath.substr(slash + 1);
  for (const std::string& dir :
       {platform::executableDirectory(), platform::installedDataDirectory()}) {
    if (dir.empty() || name.empty()) continue;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + std::string(name);
    if (ui::fileExists(path)) return path;
  }
  return std::string(helpFilePath);
}

void contextHelp(int context) {
  saveAppScreen();
  ui::ScreenSave save;
  ui::saveScreen(save);
  if (!viewer.helpOpen && g_helpFilePath) openHelp(contextHelpFile(g_helpFilePath()));
  if (viewer.helpOpen) showHelp(context, "");
  ui::restoreScreenAndFree(save);
}

}  // namespace vexa::help
