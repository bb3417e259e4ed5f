// The link moves of the help viewer.
#include "help/link_moves.h"

#include "core/text.h"
#include "platform/keys.h"

namespace vexa::help {

namespace {

// The place of link k (1..n).
const LinkPlace& at(const std::vector<LinkPlace>& places, int k) {
  // The vector counts from 0 and links from 1, so k has to be checked by the caller; both moves
  // return early for a selection outside 1..n.
  return places[static_cast<std::size_t>(k - 1)];
}

}  // namespace

int linkBelow(const std::vector<LinkPlace>& places, int selected) {
  const int n = static_cast<int>(places.size());
  if (selected < 1 || selected >= n) return selected;
  const LinkPlace start = at(places, selected);
  int k = selected;
  while (k < n && at(places, k).line <= start.line) ++k;
  // Testing k < n first keeps the look at link k + 1 inside the list.
  while (k < n && at(places, k).column < start.column &&
         at(places, k + 1).line <= at(places, k).line)
    ++k;
  return k;
}

int linkAbove(const std::vector<LinkPlace>& places, int selected) {
  const int n = static_cast<int>(places.size());
  if (selected <= 1 || selected > n) return selected;
  const LinkPlace start = at(places, selected);
  int k = selected;
  while (k > 1 && at(places, k).line >= start.line) --k;
  while (k > 1 && at(places, k).column > start.column &&
         at(places, k - 1).line >= at(places, k).line)
    --k;
  return k;
}

int letterJump(const std::vector<std::string>& visibleTexts, int selected, char letter) {
  const int n = static_cast<int>(visibleTexts.size());
  if (n == 0) return selected;
  const auto holds = [&](int k) {
    for (const char c : visibleTexts[static_cast<std::size_t>(k - 1)])
      if (core::upperCase(c) == letter) return true;
    return false;
  };
  for (int step = 1; step <= n; ++step) {
    // Works from 0 for the wrap: with n = 3 and link 3 selected, step 1 gives link 1 and step 3
    // link 3 itself.
    const int k = (selected - 1 + step) % n + 1;
    if (holds(k)) return k;
  }
  return selected;
}

}  // namespace vexa::help
