// The renderer's scrolls: bands of rows that moved reach the terminal as a scroll of their
// region and the cells that still differ, and the terminal model decoding the bytes shows
// exactly the frame, whatever moved, in every scroll form, colour mode and character set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/renderer.h"
#include "tests/platform/list_screen.h"
#include "tests/platform/renderer_checks.h"
#include "tests/platform/vt_terminal.h"

namespace vexa::platform {
namespace {

using vt_test::VtTerminal;

struct Random {
  std::uint32_t seed;
  int operator()(int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(bound));
  }
};

// A few attributes, blinking and reversed ones among them.
constexpr std::uint8_t kAttrs[] = {0x07, 0x03, 0x0B, 0x1E, 0x30, 0x70, 0x8C, 0x9F, 0x02};

std::uint8_t randomAttr(Random& random) {
  return kAttrs[random(static_cast<int>(std::size(kAttrs)))];
}

// A row of random text between blanks, in a few attributes: rows are told apart by it.
void randomRow(ScreenBuffer& s, int row, Random& random) {
  const std::uint8_t blank = randomAttr(random);
  for (Cell& cell : s.cells[row]) cell = {' ', blank};
  const int from = random(60);
  const int length = 1 + random(kScreenColumns - from);
  const std::uint8_t attr = randomAttr(random);
  for (int c = from; c < from + length; ++c) {
    s.cells[row][c] = {static_cast<std::uint8_t>(random(4) ? 'a' + random(26) : random(256)), attr};
  }
}

// Moves columns left..right of rows top..bottom by `by` rows (up when positive) as the
// console's scrollArea does, and fills the rows left behind with blanks and, sometimes, text.
void scrollBand(ScreenBuffer& s, int top, int bottom, int left, int right, int by, Random& random) {
  const int n = by > 0 ? by : -by;
  auto move = [&](int to, int from) {
    for (int c = left; c <= right; ++c) s.cells[to][c] = s.cells[from][c];
  };
  if (by > 0) {
    for (int r = top; r + n <= bottom; ++r) move(r, r + n);
  } else {
    for (int r = bottom; r - n >= top; --r) move(r, r - n);
  }
  const int first = by > 0 ? bottom - n + 1 : top;
  const std::uint8_t blank = randomAttr(random);
  for (int r = first; r < first + n; ++r) {
    for (int c = left; c <= right; ++c) s.cells[r][c] = {' ', blank};
    if (random(2)) {
      const std::uint8_t attr = randomAttr(random);
      for (int c = left + random(4); c <= right - random(4); ++c)
        s.cells[r][c] = {static_cast<std::uint8_t>('A' + random(26)), attr};
    }
  }
}

TEST(RendererScroll, RandomFramesAndScrollsShowExactlyTheFrame) {
  constexpr ColourMode kModes[] = {ColourMode::Mono, ColourMode::Linux, ColourMode::Ansi16,
                                   ColourMode::Ansi256, ColourMode::TrueColour};
  int configuration = 0;
  for (ScrollForm form : {ScrollForm::None, ScrollForm::Index, ScrollForm::InsertDelete}) {
    for (ColourMode mode : kModes) {
      for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
        for (bool larger : {false, true}) {
          const OutputStyle style{mode, charset, form};
          SCOPED_TRACE(testing::Message()
                       << "form " << static_cast<int>(form) << ", mode " << static_cast<int>(mode)
                       << ", charset " << static_cast<int>(charset)
                       << (larger ? ", 100 x 30" : ""));
          Random random{static_cast<std::uint32_t>(777 + configuration++)};
          ScreenBuffer want;
          for (int r = 0; r < kScreenRows; ++r) randomRow(want, r, random);
          TerminalView view;
          VtTerminal t(larger ? 100 : kScreenColumns, larger ? 30 : kScreenRows);
          if (larger) {
            view.columns = 100;
            view.rows = 30;
          }
          for (int frame = 0; frame < 50; ++frame) {
            for (int k = random(3); k > 0; --k) {
              const int top = random(kScreenRows - 1);
              const int bottom = top + 1 + random(kScreenRows - 1 - top);
              const int height = bottom - top + 1;
              // Mostly whole rows; sometimes a box's columns, as lists in windows move.
              const int left = random(4) ? 0 : random(40);
              const int right =
                  random(4) ? kScreenColumns - 1 : left + random(kScreenColumns - left);
              const int n = 1 + random(random(4) ? std::min(height - 1, 3) : height - 1);
              scrollBand(want, top, bottom, left, right, random(2) ? n : -n, random);
            }
            for (int k = random(6); k > 0; --k) {
              want.cells[random(kScreenRows)][random(kScreenColumns)] = {
                  static_cast<std::uint8_t>(random(256)), randomAttr(random)};
            }
            if (random(8) == 0) randomRow(want, random(kScreenRows), random);
            want.cursorRow = random(kScreenRows + 2);  // sometimes hidden
            want.cursorCol = random(kScreenColumns);
            if (frame == 25) view.valid = false;  // as after a resize
            t.apply(renderFrame(view, want, style));
            expectShows(t, want, style);
            for (int r = 0; larger && r < 30; ++r) {
              for (int c = r < kScreenRows ? kScreenColumns : 0; c < 100; ++c) {
                ASSERT_TRUE(t.shows(r, c, " ", std::string(sgrFor(kBlackAttr, mode))))
                    << "beyond the screen, row " << r << " column " << c;
              }
            }
            if (HasFatalFailure()) return;
          }
          if (form == ScrollForm::None)
            EXPECT_EQ(t.scrolls, 0);
          else
            EXPECT_GT(t.scrolls, 10) << "the frames moved bands of rows, so some must scroll";
        }
      }
    }
  }
}

TEST(RendererScroll, AListMovedByALineSendsAScrollAndLittleElse) {
  struct Case {
    const char* name;
    ScrollForm form;
    int by;              // the list's first row number moves by this
    const char* scroll;  // how the terminal is told to move the band
    int percent;         // at most this share of the bytes sent without scrolling
  };
  const Case cases[] = {
      {"scroll up", ScrollForm::Index, 1, "\x1b[S", 50},
      {"scroll down", ScrollForm::Index, -1, "\x1b[T", 50},
      {"delete line", ScrollForm::InsertDelete, 1, "\x1b[M", 50},
      {"insert line", ScrollForm::InsertDelete, -1, "\x1b[L", 50},
      {"three lines", ScrollForm::Index, 3, "\x1b[3S", 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputStyle style{ColourMode::Ansi16, Charset::Utf8, c.form};
    const OutputStyle plain{ColourMode::Ansi16, Charset::Utf8, ScrollForm::None};
    TerminalView view;
    TerminalView plainView;
    VtTerminal t;
    t.apply(renderFrame(view, listScreen(100), style));
    renderFrame(plainView, listScreen(100), plain);
    const ScreenBuffer next = listScreen(100 + c.by);
    const std::string bytes = renderFrame(view, next, style);
    t.apply(bytes);
    expectShows(t, next, style);
    EXPECT_EQ(t.scrolls, 1);
    EXPECT_NE(bytes.find(c.scroll), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\x1b[r"), std::string::npos);
    const std::string repainted = renderFrame(plainView, next, plain);
    EXPECT_LT(bytes.size() * 100, repainted.size() * c.percent)
        << bytes.size() << " bytes scrolled, " << repainted.size() << " cell by cell";
  }
}

TEST(RendererScroll, FramesWhereNoRowMovedAreSentAsWithoutScrolling) {
  const OutputStyle style{ColourMode::Ansi16, Charset::Utf8, ScrollForm::Index};
  const OutputStyle plain{ColourMode::Ansi16, Charset::Utf8, ScrollForm::None};
  TerminalView view;
  TerminalView plainView;
  ScreenBuffer screen = listScreen(1);
  EXPECT_EQ(renderFrame(view, screen, style), renderFrame(plainView, screen, plain));
  // Typing over the highlighted cell.
  screen.cells[23][11] = {'7', 0x30};
  screen.cursorCol = 12;
  EXPECT_EQ(renderFrame(view, screen, style), renderFrame(plainView, screen, plain));
  // Every row new, a page further: no row is found elsewhere.
  screen = listScreen(500);
  EXPECT_EQ(renderFrame(view, screen, style), renderFrame(plainView, screen, plain));
}

}  // namespace
}  // namespace vexa::platform
