// Context help: the help page for a screen's context number, shown over the current screen,
// and where vexa finds its help file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vexa::help {

// Context numbers of vexa's screens: category numbers of the help file.
constexpr int kContextMain = 0;  // the main screen and the prompts of a search; keeps the category
constexpr int kContextDataEditor = 12;
constexpr int kContextConstants = 33;
constexpr int kContextGraphMenu = 63;

// Connects context help to the program's helpFilePath (start-up does this once).
void setHelpFilePath(std::function<std::string()> helpFilePath);

// The file context help opens for helpFilePath: VEXA_HELP when it is set; else the file of
// helpFilePath's name beside the executable, or in the installed data directory, when there is
// one; else helpFilePath itself (which the viewer looks for in the current directory too).
std::string contextHelpFile(std::string_view helpFilePath);

// Saves the screen with its cursor, window and attribute, opens the help file on first use,
// shows the context's category (0: the category shown last) and puts the screen back exactly.
// When the file cannot be opened the viewer's dialogue says so, and the next call tries again.
void contextHelp(int context);

}  // namespace vexa::help
