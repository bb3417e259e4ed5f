// The work screens take over the whole screen and leave vexa's main screen behind them when
// they return. The main program owns that screen, so it hands its redraw to this subsystem.
#pragma once

namespace vexa::work {

// Installs the redraw of the main screen (menu, settings and function lines).
void setMainScreenRedraw(void (*redraw)());

// Redraws the main screen; does nothing until a redraw has been installed.
void redrawMainScreen();

}  // namespace vexa::work
