// The scroll planner: the bytes a band would cost written cell by cell, against a scroll and
// the cells that still differ after it, estimated row by row.
#include "platform/scroll_plan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace vexa::platform {

namespace {

constexpr int kMoveBytes = 7;    // a typical cursor move
constexpr int kBridgeLimit = 4;  // shorter runs of unchanged cells are rewritten, not jumped
constexpr int kShifts = 2 * kScreenRows;

using Row = const Cell*;  // kScreenColumns cells, or null: not known

// Bytes of every glyph and every attribute's SGR in one output style.
struct Costs {
  std::array<int, 256> glyph{};
  std::array<int, 256> sgr{};
};

Costs costsFor(const OutputStyle& style) {
  Costs costs;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    costs.glyph[static_cast<std::size_t>(b)] =
        style.charset == Charset::Utf8 ? static_cast<int>(cp437ToUtf8(byte).size()) : 1;
    costs.sgr[static_cast<std::size_t>(b)] = static_cast<int>(sgrFor(byte, style.colours).size());
  }
  return costs;
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// About the bytes that bring row `from` to row `to` cell by cell, with `attr` the attribute
// in force before (-1: unknown) and after. The rows of a frame are costed top to bottom, as
// the renderer writes them, so an SGR is counted only where the attribute changes.
int rowCost(Row from, Row to, const Costs& costs, int& attr) {
  int cost = 0;
  int gap = kBridgeLimit + 1;
  for (int c = 0; c < kScreenColumns; ++c) {
    if (from && from[c] == to[c]) {
      ++gap;
      continue;
    }
    cost += gap > kBridgeLimit ? kMoveBytes : gap;
    if (to[c].attr != attr) {
      attr = to[c].attr;
      cost += costs.sgr[to[c].attr];
    }
    cost += costs.glyph[to[c].ch];
    gap = 0;
  }
  return cost;
}

bool sameRow(Row a, Row b) { return std::memcmp(a, b, sizeof(Cell) * kScreenColumns) == 0; }

std::uint64_t rowHash(Row row) {
  std::uint64_t h = 1469598103934665603ull;
  for (int c = 0; c < kScreenColumns; ++c) {
    h = (h ^ row[c].ch) * 1099511628211ull;
    h = (h ^ row[c].attr) * 1099511628211ull;
  }
  return h;
}

}  // namespace

std::optional<RowScroll> bestScroll(const TerminalView& view, const ScreenBuffer& want,
                                    const OutputStyle& style) {
  if (style.scroll == ScrollForm::None || !view.valid) return std::nullopt;
  Row shown[kScreenRows];
  std::uint64_t shownHash[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) {
    shown[r] = view.rowUnknown[r] ? nullptr : view.shown.cells[r];
    shownHash[r] = shown[r] ? rowHash(shown[r]) : 0;
  }
  // The shifts under which some changed row is found whole: only they can pay.
  bool tryShift[kShifts] = {};
  bool any = false;
  for (int j = 0; j < kScreenRows; ++j) {
    const Row row = want.cells[j];
    if (shown[j] && sameRow(shown[j], row)) continue;
    const std::uint64_t h = rowHash(row);
    for (int i = 0; i < kScreenRows; ++i) {
      if (i == j || !shown[i] || shownHash[i] != h || !sameRow(shown[i], row)) continue;
      tryShift[i - j + kScreenRows] = any = true;
    }
  }
  if (!any) return std::nullopt;

  const Costs costs = costsFor(style);
  int own[kScreenRows];
  int brought[kScreenRows];  // a row written whole after a scroll brought it in
  int ownAttr = view.sgrAttr;
  int broughtAttr = view.sgrAttr;
  for (int r = 0; r < kScreenRows; ++r) {
    own[r] = rowCost(shown[r], want.cells[r], costs, ownAttr);
    brought[r] = rowCost(nullptr, want.cells[r], costs, broughtAttr);
  }
  // Prefix sums of what bringing each row in saves.
  int broughtGain[kScreenRows + 1] = {};
  for (int r = 0; r < kScreenRows; ++r) broughtGain[r + 1] = broughtGain[r] + own[r] - brought[r];

  std::optional<RowScroll> best;
  int bestSaving = 0;
  for (int shift = 1 - kScreenRows; shift < kScreenRows; ++shift) {
    if (shift == 0 || !tryShift[shift + kScreenRows]) continue;
    const int n = std::abs(shift);
    // Prefix sums of what moving each row j from row j + shift saves.
    int movedGain[kScreenRows + 1] = {};
    int attr = view.sgrAttr;
    for (int j = 0; j < kScreenRows; ++j) {
      const int from = j + shift;
      const int gain = from >= 0 && from < kScreenRows
                           ? own[j] - rowCost(shown[from], want.cells[j], costs, attr)
                           : 0;
      movedGain[j + 1] = movedGain[j] + gain;
    }
    for (int top = 0; top < kScreenRows; ++top) {
      for (int bottom = top + n; bottom < kScreenRows; ++bottom) {
        // Rows moved and rows brought in.
        const int movedFirst = shift > 0 ? top : top + n;
        const int movedLast = shift > 0 ? bottom - n : bottom;
        const int inFirst = shift > 0 ? bottom - n + 1 : top;
        const int inLast = shift > 0 ? bottom : top + n - 1;
        int overhead = 2 + digits(top + 1) + 1 + digits(bottom + 1) + 1 + 3;  // CSI t;b r, CSI r
        overhead += 3 + (n > 1 ? digits(n) : 0) + kMoveBytes;  // the scroll, the cursor after it
        if (style.scroll == ScrollForm::InsertDelete) overhead += 3 + digits(top + 1);
        const int saving = movedGain[movedLast + 1] - movedGain[movedFirst] +
                           broughtGain[inLast + 1] - broughtGain[inFirst] - overhead;
        if (saving > bestSaving) {
          bestSaving = saving;
          best = RowScroll{top, bottom, shift};
        }
      }
    }
  }
  return best;
}

void applyScroll(TerminalView& view, const RowScroll& scroll) {
  const int n = std::abs(scroll.by);
  auto move = [&view](int to, int from) {
    std::memcpy(view.shown.cells[to], view.shown.cells[from], sizeof view.shown.cells[to]);
    view.rowUnknown[static_cast<std::size_t>(to)] = view.rowUnknown[static_cast<std::size_t>(from)];
  };
  int first = 0;  // the first row brought in
  if (scroll.by > 0) {
    for (int r = scroll.top; r + n <= scroll.bottom; ++r) move(r, r + n);
    first = scroll.bottom - n + 1;
  } else {
    for (int r = scroll.bottom; r - n >= scroll.top; --r) move(r, r - n);
    first = scroll.top;
  }
  for (int r = first; r < first + n; ++r) view.rowUnknown[static_cast<std::size_t>(r)] = true;
}

}  // namespace vexa::platform
