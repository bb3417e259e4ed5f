// Pop-ups over the current screen: the movable one-line message box whose colours the user can
// change, the colour picker on the bottom row, and the multi-line message window.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace vexa::screen {

// ---- Toolkit state of the pop-ups (one copy for the whole program) ----
extern int messageRow;                  // top row of messageBox's frame, 1..23; moved by the user
extern std::uint8_t messageBorderAttr;  // border attribute the file chooser gives messageBox
extern std::uint8_t messageTextAttr;    // text attribute the file chooser gives messageBox
extern int panelRow;                    // top row of messageWindow's frame
extern std::uint8_t panelAttr;          // attribute of messageWindow

// Sets the pop-up state to its start values; messageTextAttr depends on the display, so this
// runs once the console has its device (and before "/M" is looked at).
void initPopups();

// The attributes a monochrome display offers in the colour picker, in picking order.
inline constexpr std::array<std::uint8_t, 8> kMonoColours = {0x00, 0x01, 0x07, 0x08,
                                                             0x09, 0x0A, 0x70, 0x78};

// Shows text in a double-lined box at messageRow over the saved screen and waits until an
// ordinary key (upper-cased) is one of keys; Up, Down, PgUp and PgDn move the box, F6 lets the
// user recolour it. Returns that key and puts the screen back. With empty keys the box is drawn
// and left on the screen (the key returned is none). A keys of Esc alone adds "  <ESC>" to the
// text.
platform::Key messageBox(std::string_view text, std::span<const platform::Key> keys,
                         std::uint8_t& borderAttr, std::uint8_t& textAttribute);

// One step of the colour picker: shows the colour bar for attr on row 25 after label, reads a
// key and applies it (Left/Right the foreground, Ctrl-Left/Ctrl-Right the background, or the
// next and previous monochrome attribute). Returns the key read.
platform::Key pickColour(std::string_view label, std::uint8_t& attr);

// Shows text (lines separated by '\r', at most 76 columns wide) with "   <Esc>" in a
// double-lined panel at panelRow and waits for Esc. The panel stays; the caller redraws.
void messageWindow(std::string_view text);

// Reads keys until Esc (an extended key is read and dropped): the wait of a prompt that ends
// in "<ESC>".
void waitForEsc();

}  // namespace vexa::screen
