// What the renderer's tests check a terminal model against: the glyph a cell stands for, and
// a whole screen shown (every cell as it looks, the margins reset, the cursor, ASCII shifted
// in). Also the text writer the tests build screens with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/renderer.h"
#include "tests/platform/vt_terminal.h"

namespace vexa::platform {

// The glyph a terminal shows for a cell in the given character set.
inline std::string glyphOf(std::uint8_t ch, Charset charset) {
  if (charset == Charset::Utf8) return std::string(cp437ToUtf8(ch));
  const AsciiGlyph g = cp437ToAscii(ch);
  return g.lineDrawing ? vt_test::lineDrawingGlyph(g.ch) : std::string(1, g.ch);
}

inline void expectShows(vt_test::VtTerminal& t, const ScreenBuffer& want, OutputStyle style) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& cell = want.cells[r][c];
      const std::string glyph = glyphOf(cell.ch, style.charset);
      const std::string sgr(sgrFor(cell.attr, style.colours));
      ASSERT_TRUE(t.shows(r, c, glyph, sgr))
          << "row " << r << " column " << c << ": shows '" << t.at(r, c).glyph << "' "
          << (t.at(r, c).erased ? "erased in " + t.at(r, c).erasedSgr.substr(1)
                                : t.at(r, c).sgr.substr(1))
          << ", wanted '" << glyph << "' " << sgr.substr(1);
    }
  }
  EXPECT_TRUE(t.marginsReset()) << "a frame must leave the margins reset";
  const bool inside = want.cursorRow >= 0 && want.cursorRow < kScreenRows && want.cursorCol >= 0 &&
                      want.cursorCol < kScreenColumns;
  EXPECT_EQ(t.visible, inside);
  if (inside) {
    EXPECT_EQ(t.row, want.cursorRow);
    EXPECT_EQ(t.col, want.cursorCol);
  }
  EXPECT_FALSE(t.shiftedOut) << "a frame must end with ASCII shifted in";
}

inline void expectShows(vt_test::VtTerminal& t, const ScreenBuffer& want, ColourMode mode) {
  expectShows(t, want, OutputStyle{mode, Charset::Utf8});
}

inline void writeText(ScreenBuffer& s, int row, int col, const std::string& text,
                      std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.cells[row][col + static_cast<int>(i)] = {static_cast<std::uint8_t>(text[i]), attr};
  }
}

}  // namespace vexa::platform
