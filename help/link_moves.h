// Moving the selection among a page's links: the link below or above the selected one by the
// places the drawing found, and the jump to the next link whose text holds a letter. Links are
// numbered from 1 in text order; every function returns the link to select.
#pragma once

#include <string>
#include <vector>

#include "help/page_render.h"

namespace vexa::help {

// Down: past the links on the selected one's line or earlier lines to the first on a later
// line (or the last link); from there, while a link starts left of the selected one's column,
// on along its line. selected when no link follows.
int linkBelow(const std::vector<LinkPlace>& places, int selected);

// Up: back to the last link on an earlier line (link 1 at the most); from there, while a link
// starts right of the selected one's column, back along its line. selected at link 1.
int linkAbove(const std::vector<LinkPlace>& places, int selected);

// The first link after the selected one, wrapping round through link 1 to the selected one,
// whose visible text holds letter (an upper-case letter; the texts are compared upper-cased).
// selected when none does.
int letterJump(const std::vector<std::string>& visibleTexts, int selected, char letter);

}  // namespace vexa::help
