// Context help: the help page for a screen's context number, shown over the current screen.
#pragma once

namespace vexa::help {

// Context numbers of vexa's screens.
constexpr int CONTEXT_MAIN = 0;
constexpr int CONTEXT_DATA_EDITOR = 12;
constexpr int CONTEXT_CONSTANTS = 33;
constexpr int CONTEXT_GRAPH_MENU = 63;

// Shows the help page for context and restores the screen afterwards. The help viewer is not
// part of the program yet, so this shows nothing.
void contextHelp(int context);

}  // namespace vexa::help
