// The window over a numbered list that the data editor and the constants screen share: the
// current row moved by one (scrolling the screen's rows), by a page and to either end, with the
// keys that do so. The screen owning the list draws it and keeps its own keys.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/keys.h"
#include "screen/key_table.h"

namespace vexa::work {

struct ScrollingList {
  int& top;           // rows scrolled off above the window
  int& row;           // window line of the current row, 1..lines; the current row is top + row
  int lines;          // rows shown at once
  int firstRow;       // screen row of window line 1
  int count;          // rows in the list
  bool redrawAlways;  // jumpTo redraws also when the window stays where it was
  std::function<void(bool down)> scroll;  // moves the shown rows one line, down or up
  std::function<void(int number, int screenRow)> drawRow;
  std::function<void()> drawList;  // the window from row top + 1

  int current() const { return top + row; }
  int lastRow() const { return firstRow + lines - 1; }

  // One row up or down; at the window's edge the rows scroll and the new one is drawn.
  void moveUp();
  void moveDown();
  // The window from row newTop + 1 (at least 1) with the current row on its first line.
  void jumpTo(int newTop);
  // A page up or down, the first row, the last row.
  void pageUp();
  void pageDown();
  void toFirst();
  void toLast();
  // Acts on a key of kListMoves; false for any other key.
  bool moveByKey(platform::Key k);
};

// The keys that move through a list.
inline constexpr screen::KeyAction<void (ScrollingList::*)()> kListMoves[] = {
    {platform::key::Home, &ScrollingList::toFirst}, {platform::key::End, &ScrollingList::toLast},
    {platform::key::PgUp, &ScrollingList::pageUp},  {platform::key::PgDn, &ScrollingList::pageDown},
    {platform::key::Up, &ScrollingList::moveUp},    {platform::key::Down, &ScrollingList::moveDown},
};

// One key on a screen with a list (screen.list() gives it): the key's row of table runs its
// member function, a key without a row moves through the list. False for a row without an
// action, which ends the screen.
template <typename Screen, std::size_t N>
bool actOnListKey(Screen& screen, const screen::KeyAction<void (Screen::*)()> (&table)[N],
                  platform::Key k) {
  if (const auto* command = screen::findKey(table, k)) {
    if (command->action == nullptr) return false;
    (screen.*command->action)();
  } else {
    screen.list().moveByKey(k);
  }
  return true;
}

}  // namespace vexa::work
