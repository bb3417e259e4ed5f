// Moving through a scrolling list.
#include "work/scrolling_list.h"

#include <algorithm>

#include "platform/keys.h"

namespace vexa::work {

namespace scan = platform::scan;

void ScrollingList::moveUp() {
  if (current() == 1) return;
  if (row > 1) {
    --row;
    return;
  }
  // top changes before the drawing because current() is top + row: with top 5 and row 1, row 5 is
  // drawn on the first line.
  --top;
  scroll(true);
  drawRow(current(), firstRow);
}

void ScrollingList::moveDown() {
  if (current() >= count) return;
  if (row < lines) {
    ++row;
    return;
  }
  ++top;
  scroll(false);
  drawRow(current(), lastRow());
}

void ScrollingList::jumpTo(int newTop) {
  newTop = std::max(newTop, 0);
  row = 1;
  if (newTop == top && !redrawAlways) return;
  top = newTop;
  drawList();
}

bool ScrollingList::moveByKey(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::Home: jumpTo(0); break;
    case scan::End:
      // With 30 rows and 10 lines, top becomes 20 and row 10. With 4 rows, jumpTo raises -6 to 0
      // and row becomes 4.
      jumpTo(count - lines);
      row = count - top;
      break;
    case scan::PgUp: jumpTo(top - lines); break;
    case scan::PgDn: jumpTo(std::min(top + lines, count - lines)); break;
    case scan::Up: moveUp(); break;
    case scan::Down: moveDown(); break;
    default: return false;
  }
  return true;
}

}  // namespace vexa::work
