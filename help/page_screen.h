// Putting a help page on the screen: its frame with the title, scroll arrows and position
// marker, the work buffer copied into the window (whole or a part at a time, as transitions
// need), a link repainted, and the reader's failures as message windows.
#pragma once

#include <cstdint>
#include <string_view>

#include "help/help_file.h"
#include "help/page_render.h"

namespace vexa::help {

inline constexpr std::string_view kReadErrorMessage = "Error reading help file";
inline constexpr std::string_view kNotHelpFileMessage = " - Not a valid Tavlor file";

// The scroll arrows of page current in its category's range: kArrowUp when pages come before
// it, kArrowDown when pages follow, both, or none.
int scrollArrows(PageRange range, int current);
// The inner row of the position marker (1..innerHeight), or 0 when the category has one page.
int positionMarker(PageRange range, int current, int innerHeight);

// Draws the frame of page in look with drawPanel: the title shown (without its control
// character), the arrows and the marker for current within range; the window is cleared when
// the title starts with a control character. Afterwards the window is the inner area, the
// current attribute the text attribute, and the cursor hidden.
void drawPageFrame(const Page& page, const PageLook& look, PageRange range, int current);

// Copies columns firstColumn..lastColumn of lines firstLine..lastLine (from 1, clipped to the
// buffer) of the work buffer into the inner area of look's window.
void showWorkArea(const WorkBuffer& buffer, const PageLook& look, int firstColumn, int lastColumn,
                  int firstLine, int lastLine);
// The whole work buffer at once.
void showWorkBuffer(const WorkBuffer& buffer, const PageLook& look);

// Gives the cells of a link's visible text (within its line of the inner area) attribute attr.
void paintLink(const LinkPlace& place, const PageLook& look, std::uint8_t attr);

// "Error reading help file" in a message window, waiting for Esc.
void showReadError();
// The file's name followed by " - Not a valid Tavlor file" in a message window.
void showNotHelpFile(std::string_view name);

}  // namespace vexa::help
