// The renderer: colour mapping per mode, frames that make a terminal show the buffer, and
// frames that send only what changed.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace vexa::platform {
namespace {

// A minimal terminal: enough cursor addressing, SGR and UTF-8 to see what frames show.
// Autowrap is off, as the device sets it: a glyph on the last column leaves the cursor there.
struct FakeTerminal {
  struct Shown {
    std::string glyph = " ";
    std::string sgr = "\x1b[0m";
  };
  Shown cells[SCREEN_ROWS][SCREEN_COLUMNS];
  int row = 0;
  int col = 0;
  bool visible = true;
  std::string sgr = "\x1b[0m";

  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        csi(bytes.substr(i, end + 1 - i));
        i = end + 1;
      } else if (b == '\r') {
        col = 0;
        ++i;
      } else if (b == '\n') {
        ++row;
        ASSERT_LT(row, SCREEN_ROWS) << "a line feed below the screen scrolls";
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "raw control byte in a frame";
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ASSERT_TRUE(row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLUMNS);
        cells[row][col] = {bytes.substr(i, length), sgr};
        if (col < SCREEN_COLUMNS - 1) ++col;
        i += length;
      }
    }
  }

  void csi(const std::string& seq) {
    const char final = seq.back();
    const std::string params = seq.substr(2, seq.size() - 3);
    if (params == "?25" && (final == 'h' || final == 'l')) {
      visible = final == 'h';
      return;
    }
    int p[2] = {0, 0};
    int n = 0;
    for (char c : params) {
      if (c == ';')
        ++n;
      else if (n < 2)
        p[n] = p[n] * 10 + (c - '0');
    }
    switch (final) {
      case 'H':
        row = (p[0] ? p[0] : 1) - 1;
        col = (p[1] ? p[1] : 1) - 1;
        break;
      case 'G': col = (p[0] ? p[0] : 1) - 1; break;
      case 'C': col = std::min(col + (p[0] ? p[0] : 1), SCREEN_COLUMNS - 1); break;
      case 'm': sgr = seq; break;
      case 'J':
        ASSERT_EQ(params, "2");
        for (auto& r : cells) {
          for (Shown& s : r) s = {" ", sgr};
        }
        break;
      default: FAIL() << "unexpected sequence " << seq.substr(1);
    }
  }
};

void expectShows(const FakeTerminal& t, const ScreenBuffer& want, ColourMode mode) {
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      const Cell& cell = want.cells[r][c];
      ASSERT_EQ(t.cells[r][c].glyph, cp437ToUtf8(cell.ch)) << "row " << r << " column " << c;
      ASSERT_EQ(t.cells[r][c].sgr, sgrFor(cell.attr, mode)) << "row " << r << " column " << c;
    }
  }
  const bool inside = want.cursorRow >= 0 && want.cursorRow < SCREEN_ROWS && want.cursorCol >= 0 &&
                      want.cursorCol < SCREEN_COLUMNS;
  EXPECT_EQ(t.visible, inside);
  if (inside) {
    EXPECT_EQ(t.row, want.cursorRow);
    EXPECT_EQ(t.col, want.cursorCol);
  }
}

void writeText(ScreenBuffer& s, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.cells[row][col + static_cast<int>(i)] = {static_cast<std::uint8_t>(text[i]), attr};
  }
}

// A main-screen-like buffer: a framed title row, an editing area, a reverse status row.
ScreenBuffer sampleScreen() {
  ScreenBuffer s;
  writeText(s, 0, 0, "\xc9\xcd\xcd Vexa \xcd\xcd\xbb", 0x1F);
  writeText(s, 11, 0, "f(x) = ", 0x0E);
  writeText(s, 24, 0, std::string(80, ' '), 0x70);
  writeText(s, 24, 1, "F1 Help", 0x70);
  s.cells[5][5] = {0x01, 0x8C};  // a blinking smiley
  s.cells[5][6] = {0x07, 0x07};  // control bytes are glyphs too
  s.cells[5][7] = {0x1B, 0x07};
  s.cursorRow = 11;
  s.cursorCol = 7;
  return s;
}

constexpr ColourMode ALL_MODES[] = {ColourMode::Mono, ColourMode::Linux, ColourMode::Ansi16,
                                    ColourMode::Ansi256, ColourMode::TrueColour};

TEST(Renderer, PcColoursToAnsi) {
  // PC order black blue green cyan red magenta brown grey, then the bright half.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const auto attr = static_cast<std::uint8_t>(bg << 4 | fg);
      const std::string expected =
          "\x1b[0;" + std::to_string(foreground[fg]) + ';' + std::to_string(background[bg]) + 'm';
      EXPECT_EQ(sgrFor(attr, ColourMode::Ansi16), expected) << "attribute " << int(attr);
    }
  }
}

TEST(Renderer, SgrPerMode) {
  struct Case {
    std::uint8_t attr;
    ColourMode mode;
    const char* sgr;
  };
  const Case cases[] = {
      {0x9E, ColourMode::Ansi16, "\x1b[0;5;93;44m"},
      {0x1E, ColourMode::Linux, "\x1b[0;1;33;44m"},
      {0x8C, ColourMode::Linux, "\x1b[0;1;5;31;40m"},
      {0x07, ColourMode::Linux, "\x1b[0;37;40m"},
      {0x07, ColourMode::Mono, "\x1b[0m"},
      {0x0F, ColourMode::Mono, "\x1b[0;1m"},
      {0x70, ColourMode::Mono, "\x1b[0;7m"},
      {0x1E, ColourMode::Mono, "\x1b[0;1;7m"},
      {0x87, ColourMode::Mono, "\x1b[0;5m"},
      {0x06, ColourMode::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {0x9F, ColourMode::TrueColour, "\x1b[0;5;38;2;255;255;255;48;2;0;0;170m"},
      {0x78, ColourMode::TrueColour, "\x1b[0;38;2;85;85;85;48;2;170;170;170m"},
      {0x06, ColourMode::Ansi256, "\x1b[0;38;5;130;48;5;16m"},
      {0x7F, ColourMode::Ansi256, "\x1b[0;38;5;231;48;5;248m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(sgrFor(c.attr, c.mode), c.sgr);
  }
}

TEST(Renderer, FirstFrameClearsAndPaintsEverything) {
  for (ColourMode mode : ALL_MODES) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ScreenBuffer want = sampleScreen();
    TerminalView view;
    const std::string frame = renderFrame(view, want, mode);
    EXPECT_EQ(frame.rfind("\x1b[0m\x1b[2J", 0), 0u);
    FakeTerminal t;
    t.visible = false;
    t.apply(frame);
    expectShows(t, want, mode);
    EXPECT_EQ(renderFrame(view, want, mode), "");  // nothing changed: nothing sent
  }
}

TEST(Renderer, TypingOneCharacterCostsSgrAndGlyph) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);

  // Typing 'x' where the cursor is: the glyph and the cursor step right; the terminal's
  // cursor advances by itself, so the frame is the attribute (last set by the status row)
  // and the glyph.
  screen.cells[11][7] = {'x', 0x0E};
  screen.cursorCol = 8;
  const std::string first = renderFrame(view, screen, ColourMode::Ansi16);
  EXPECT_EQ(first, "\x1b[0;93;40mx");
  EXPECT_EQ(first.size(), 11u);

  // The next character needs the glyph only.
  screen.cells[11][8] = {'y', 0x0E};
  screen.cursorCol = 9;
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "y");
}

TEST(Renderer, OneCellAwayFromTheCursor) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  screen.cells[3][40] = {'*', 0x0E};
  // Move there, set the attribute, the glyph, and the cursor back.
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[4;41H\x1b[0;93;40m*\x1b[12;8H");
}

TEST(Renderer, ShortGapsAreRewrittenNotJumped) {
  ScreenBuffer screen = sampleScreen();
  writeText(screen, 11, 7, "   ", 0x0E);
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  screen.cells[11][7] = {'b', 0x0E};
  screen.cells[11][10] = {'a', 0x0E};  // two unchanged blanks of the same colour between
  screen.cells[11][30] = {'c', 0x0E};  // far away on the same row: a column move
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[0;93;40mb  a\x1b[31Gc\x1b[8G");
}

TEST(Renderer, CursorHiddenOutsideTheScreen) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  screen.cursorRow = SCREEN_ROWS;  // one row below the screen hides the cursor
  screen.cursorCol = 0;
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[?25l");
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "");
  screen.cursorRow = 2;
  screen.cursorCol = 0;
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[3;1H\x1b[?25h");
}

TEST(Renderer, RandomChangesAlwaysShowTheBuffer) {
  for (ColourMode mode : ALL_MODES) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % bound;
    };
    const std::uint8_t attrs[] = {0x07, 0x07, 0x1E, 0x70};
    ScreenBuffer want;
    TerminalView view;
    FakeTerminal t;
    for (int frame = 0; frame < 60; ++frame) {
      const std::uint32_t changes = frame % 10 == 0 ? 400 : next(12);
      for (std::uint32_t k = 0; k < changes; ++k) {
        Cell& cell = want.cells[next(SCREEN_ROWS)][next(SCREEN_COLUMNS)];
        cell.ch = static_cast<std::uint8_t>(next(256));
        cell.attr = next(3) ? attrs[next(4)] : static_cast<std::uint8_t>(next(256));
      }
      want.cursorRow = static_cast<int>(next(SCREEN_ROWS + 2));  // sometimes hidden
      want.cursorCol = static_cast<int>(next(SCREEN_COLUMNS));
      if (frame == 30) view.valid = false;  // as after a resize
      t.apply(renderFrame(view, want, mode));
      expectShows(t, want, mode);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vexa::platform
