// Moving through a scrolling list.
#include "work/scrolling_list.h"

#include <algorithm>

namespace vexa::work {

void ScrollingList::moveUp() {
  if (current() == 1) return;
  if (row > 1) {
    --row;
    return;
  }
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
  // row is already 1 here, so the current row moves even when the window stays.
  if (newTop == top && !redrawAlways) return;
  top = newTop;
  drawList();
}

void ScrollingList::pageUp() { jumpTo(top - lines); }

// With 25 rows, 10 shown and top 10, this asks for 15, not 20, keeping the last page full.
void ScrollingList::pageDown() { jumpTo(std::min(top + lines, count - lines)); }

void ScrollingList::toFirst() { jumpTo(0); }

void ScrollingList::toLast() {
  jumpTo(count - lines);
  // Must follow jumpTo, which sets row to 1: 25 rows with 10 shown give row 10, and 4 rows give
  // top 0 and row 4.
  row = count - top;
}

bool ScrollingList::moveByKey(platform::Key k) {
  const auto* move = screen::findKey(kListMoves, k);
  if (move == nullptr) return false;
  (this->*move->action)();
  return true;
}

}  // namespace vexa::work
