// What one call of the help viewer works on (the page shown, its links and where the drawing
// put them), and the viewer's parts that act on it: the page drawn with its transitions, the
// history, find and search, printing. Shared by the viewer's own files only.
#pragma once

#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/page_render.h"

namespace vexa::help {

struct ViewSession {
  int page = 0;                      // the page shown
  PageRange range;                   // the pages of the current category
  Page shown;                        // page as read (valid when loaded == page)
  int loaded = 0;                    // the page whose bytes, links and places are held; 0 none
  std::vector<LinkPlace> places;     // where each link's text starts, from the drawing
  std::vector<std::string> visible;  // what each link shows, for letter jumps
  WorkBuffer buffer;
  bool error = false;  // a read failed: the viewer stops
};

// The selected link of the page shown (from 1).
int selectedLink(const ViewSession& s);

// Reads the page shown, applies its layout and finds its links and their places without
// drawing. On a read failure shows "Error reading help file" and sets the error flag.
bool loadPage(ViewSession& s);
// Draws the page shown (Drawing a page): the caller's screen around the window unless
// keepBackground, the frame, the body show point by show point with the page's transition
// and pauses. The page is read first unless it is the one held; a read failure sets the
// error flag after its message.
void drawPage(ViewSession& s);
// Shows "Error reading help file" and sets the error flag.
void readFailed(ViewSession& s);

// Pushes the page shown onto the history ring.
void pushHistory(const ViewSession& s);
// Goes back to the history entry at the ring's position when it holds one; false otherwise.
bool goBack(ViewSession& s);

// Searches the pages after the one shown for findText (F3 after Enter, F4). False when there
// is nothing to look for; otherwise the page shown is the one found, or the page shown stays
// after " Not found. <ESC>" (keepBackground set), or the error flag is set.
bool searchNext(ViewSession& s);

// The print menu on the page's first line (F2).
void printMenu(ViewSession& s);
// Prints what the print menu's letter chooses: 'A' every page, 'C' the current category, 'P'
// the page shown; any other letter prints nothing.
void printChoice(ViewSession& s, char letter);

}  // namespace vexa::help
