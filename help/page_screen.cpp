// Frames, work-buffer copies and messages of the help pages.
#include "help/page_screen.h"

#include <algorithm>
#include <string>

#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/popups.h"

namespace vexa::help {

// Puts a page on the screen: its frame with arrows and position marker, then the inner cells from
// a work buffer. drawPageFrame takes the arrows and the marker row from the page's place in its
// range. showWorkBuffer hands the largest area to showWorkArea, which cuts it to what fits.
// paintLink then recolours cells already on the screen, so moving the selection needs no new
// drawing.
int scrollArrows(PageRange range, int current) {
  int arrows = screen::kNoArrows;
  if (current > range.first) arrows |= screen::kArrowUp;
  if (current < range.last) arrows |= screen::kArrowDown;
  return arrows;
}

int positionMarker(PageRange range, int current, int innerHeight) {
  const int span = range.last - range.first;
  // A single page has no position to mark, and a span of 0 would divide by zero below.
  if (span <= 0) return 0;
  // (current - first) * height / span + 1, rounded half up, in integers.
  const int scaled = 2 * (current - range.first) * innerHeight;
  // Pages 1..5 at page 2 with height 10: (20 + 4) / 8 + 1 = 4, from 3.5. The last page gives 11,
  // which the clamp brings back to 10.
  const int row = (scaled + span) / (2 * span) + 1;
  return std::clamp(row, 1, innerHeight);
}

void drawPageFrame(const Page& page, const PageLook& look, PageRange range, int current) {
  const PageWindow& w = look.window;
  screen::drawPanel(shownTitle(page.title), titleControl(page.title) >= 0, look.borderStyle,
                    look.frameAttr, w.left, w.top, w.innerWidth(), w.innerHeight(),
                    scrollArrows(range, current), positionMarker(range, current, w.innerHeight()));
  screen::textAttr = look.textAttr;
  screen::hideCursor();
}

void showWorkArea(const WorkBuffer& buffer, const PageLook& look, int firstColumn, int lastColumn,
                  int firstLine, int lastLine) {
  // The buffer may have been sized for another window than look's, so the smaller size of the two
  // limits the copy.
  const int width = std::min(buffer.width, look.window.innerWidth());
  const int height = std::min(buffer.height, look.window.innerHeight());
  firstColumn = std::max(firstColumn, 1);
  firstLine = std::max(firstLine, 1);
  lastColumn = std::min(lastColumn, width);
  lastLine = std::min(lastLine, height);
  platform::ScreenBuffer& s = screen::screen();
  for (int line = firstLine; line <= lastLine; ++line)
    for (int col = firstColumn; col <= lastColumn; ++col)
      s.cells[look.window.top + line - 1][look.window.left + col - 1] =
          buffer.cells[line - 1][col - 1];
}

void showWorkBuffer(const WorkBuffer& buffer, const PageLook& look) {
  showWorkArea(buffer, look, 1, kMaxInnerWidth, 1, kMaxInnerHeight);
}

void paintLink(const LinkPlace& place, const PageLook& look, std::uint8_t attr) {
  const PageWindow& w = look.window;
  if (place.line < 1 || place.line > w.innerHeight() || place.column < 1) return;
  const int last = std::min(place.column + place.length - 1, w.innerWidth());
  platform::ScreenBuffer& s = screen::screen();
  for (int col = place.column; col <= last; ++col)
    s.cells[w.top + place.line - 1][w.left + col - 1].attr = attr;
}

void showReadError() { screen::messageWindow(kReadErrorMessage); }

void showNotHelpFile(std::string_view name) {
  screen::messageWindow(std::string(name) + std::string(kNotHelpFileMessage));
}

}  // namespace vexa::help
