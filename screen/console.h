// The console: the 80 x 25 screen buffer, the text window with its cursor and current attribute,
// colours for monochrome displays, and key reading. Every screen of both programs draws here;
// the attached device shows the buffer whenever the program waits for or polls a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/real.h"
#include "platform/device.h"

namespace vexa::screen {

using platform::Cell;
using platform::ScreenBuffer;

// ---- Toolkit state ----
extern bool monochrome;           // forces monochrome colours ("/M" on the command line)
extern std::uint8_t startupAttr;  // attribute in force when the program started
extern std::uint8_t textAttr;     // current attribute of window output and writeAt

// ---- Device ----
// Connects the console to a device and resets the screen state (window, cursor, attribute).
void attachDevice(platform::Device& device);
platform::Device& device();
// The screen buffer the console writes into.
ScreenBuffer& screen();
// Shows the buffer on the device now (waiting for a key or a delay does this by itself; a
// poll for a key does it when the last frame is 16 ms old or more).
void present();

// ---- Screen and colours ----
// True unless `monochrome` is set or the display shows fewer than 8 colours.
bool isColour();
// Sets the current attribute, mapped for monochrome displays: >= 16 reverse (0x70),
// 8..15 bright (0x0F), 1..7 normal (0x07), 0 stays 0.
void setColour(int attr);
// Puts text into the buffer at window column col, row row with the current attribute; the
// cursor does not move and the text is not clipped to the window (only to the screen).
void writeAt(std::string_view text, int col, int row);
// Puts the cursor one row below the screen, which hides it.
void hideCursor();
// The text window (absolute, 1-based, inclusive) and the cursor relative to it.
struct Window {
  int left = 1, top = 1, right = 80, bottom = 25;
};
void setWindow(int left, int top, int right, int bottom);
Window currentWindow();
void gotoXY(int col, int row);
int whereX();
int whereY();
// Window output at the cursor: printable characters advance it (wrapping at the window's right
// edge and scrolling at its bottom), '\r' goes to column 1, '\n' one row down, '\b' one column
// left, '\a' beeps.
void writeText(std::string_view text);
void writeChar(char c);
// Fills the window with blanks in the current attribute and puts the cursor at its top left.
void clearWindow();
// Blanks from the cursor to the window's right edge.
void clearToEol();
// writeAt, then the rest of the row blanked from just after the text, where the cursor ends;
// a text that reaches the window's right edge leaves nothing to blank and the cursor alone.
void writeRowFrom(std::string_view text, int col, int row);
// Inserts a blank line at the cursor row of the window, moving the rows below down.
void insertLine();
// Deletes the cursor row of the window, moving the rows below up.
void deleteLine();
// Moves the cells of columns left..right of rows top..bottom (absolute) one row: down, with a
// blank row in the current attribute at the top, or up, with one at the bottom. The window is
// the whole screen afterwards.
void scrollArea(int left, int top, int right, int bottom, bool down);
// Window = whole screen, current attribute = attr (unmapped), screen cleared, cursor to
// column 1 of row 24.
void clearScreen(std::uint8_t attr);

// ---- Keys and time ----
// Waits for the next key and returns it whole (an extended key with its scan code).
platform::Key readKey();
// True when a key is waiting. Never waits; presents at most about 60 frames a second.
bool keyPressed();
// Waits up to ms milliseconds for a key, for a wait on something else that a key may cut short
// (a printer that does not move); true when a key is waiting.
bool keyWithin(int ms);
// Writes "Any key to return.." at the cursor, waits for a key, clears the line from column 1.
void waitAnyKey();
// Reads whole keys until one is Y or N in either case; returns 'Y' or 'N'.
char readYesNo();
// Reads a line typed at the cursor with echo, ended by Enter; Backspace removes the last
// character and the line never runs past the window's right edge.
std::string readLine();
void beep();
void delay(int ms);

// ---- Small utilities ----
// True when name is not empty and names a file that can be opened for reading.
bool fileExists(std::string_view name);
// text with blanks before it to width characters; a longer text stays whole.
std::string rightAligned(std::string_view text, std::size_t width);
// text cut to width characters, its last one then '\xAF' ('»') so that the cut shows.
std::string cutMarked(std::string text, std::size_t width);

}  // namespace vexa::screen
