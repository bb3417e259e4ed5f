// Choosing the scrolls of bands of rows that bring what a terminal shows closest to the next
// frame for the fewest bytes. Pure: the renderer sends what this chooses.
#pragma once

#include <optional>

#include "platform/renderer.h"

namespace vexa::platform {

// Rows top..bottom (0-based, inclusive) moved by `by` lines inside their band: up when
// by > 0 (row r then shows what row r + by showed), down when by < 0. The |by| rows a scroll
// brings in (at the bottom going up, at the top going down) are not known afterwards.
struct RowScroll {
  int top = 0;
  int bottom = 0;
  int by = 0;
};

// The scroll that saves the most bytes against writing the differing cells of `view.shown`,
// or nothing when none saves any (or the style has no scroll form). Only shifts under which
// some changed row of `want` is found whole in what is shown are tried.
std::optional<RowScroll> bestScroll(const TerminalView& view, const ScreenBuffer& want,
                                    const OutputStyle& style);

// What the terminal shows after `scroll`: the band's rows moved, the rows brought in unknown.
void applyScroll(TerminalView& view, const RowScroll& scroll);

}  // namespace vexa::platform
