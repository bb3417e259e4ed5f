// The renderer: colour mapping per mode, frames that make a terminal show the buffer, and
// frames that send only what changed.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/platform/renderer_checks.h"
#include "tests/platform/vt_terminal.h"

namespace vexa::platform {
namespace {

using vt_test::lineDrawingGlyph;
using vt_test::VtTerminal;

// A main-screen-like buffer: a framed title row, an editing area, a reverse status row.
ScreenBuffer sampleScreen() {
  ScreenBuffer s;
  // Twelve cells. The space after "\xcd" also ends the hex escape, which would otherwise swallow
  // any hex digit that followed.
  writeText(s, 0, 0, "\xc9\xcd\xcd Vexa \xcd\xcd\xbb", 0x1F);
  writeText(s, 11, 0, "f(x) = ", 0x0E);
  // Fills the row up to its last column first, so the frame has to write the bottom right corner
  // without scrolling; the label then goes over the blanks.
  writeText(s, 24, 0, std::string(80, ' '), 0x70);
  writeText(s, 24, 1, "F1 Help", 0x70);
  s.cells[5][5] = {0x01, 0x8C};  // a blinking smiley
  s.cells[5][6] = {0x07, 0x07};  // control bytes are glyphs too
  s.cells[5][7] = {0x1B, 0x07};
  s.cursorRow = 11;
  // "f(x) = " is seven cells long, so the cursor stands right behind it, where the typing tests
  // put their characters.
  s.cursorCol = 7;
  return s;
}

constexpr ColourMode kAllModes[] = {ColourMode::Mono, ColourMode::Linux, ColourMode::Ansi16,
                                    ColourMode::Ansi256, ColourMode::TrueColour};

TEST(Renderer, PcColoursToAnsi) {
  // PC order black blue green cyan red magenta brown grey, then the bright half.
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  // Eight backgrounds only: the top bit of an attribute is blink, as 0x9E in SgrPerMode shows.
  const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      // Background 1 and foreground 14 give 0x1E, expected as "\x1b[0;93;44m".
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
  // 0x9E is blink, background 1 and foreground 14, so Ansi16 sends 5;93;44. Linux makes a bright
  // colour from bold and the dark one: 14 becomes 1;33. Mono has bold for bright and reverse for a
  // coloured background, so 0x1E becomes 1;7.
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
    // The cast makes the trace print a number; a uint8_t would print as a character.
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(sgrFor(c.attr, c.mode), c.sgr);
  }
}

TEST(Renderer, FirstFrameClearsAndPaintsEverything) {
  for (ColourMode mode : kAllModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ScreenBuffer want = sampleScreen();
    TerminalView view;
    const std::string frame = renderFrame(view, want, mode);
    // Cleared in the screen's black, whatever the terminal's own background is.
    EXPECT_EQ(frame.rfind(std::string(sgrFor(kBlackAttr, mode)) + "\x1b[2J", 0), 0u);
    VtTerminal t;
    t.visible = false;
    t.apply(frame);
    expectShows(t, want, mode);
    EXPECT_EQ(renderFrame(view, want, mode), "");  // nothing changed: nothing sent
  }
}

TEST(Renderer, TypingOneCharacterCostsSgrAndGlyph) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  // The first frame is thrown away: it only brings the view level with the screen, so the next one
  // holds just the differences.
  renderFrame(view, screen, ColourMode::Ansi16);

  // Typing 'x' where the cursor is: the glyph and the cursor step right; the terminal's
  // cursor advances by itself, so the frame is the attribute (last set by the status row)
  // and the glyph.
  screen.cells[11][7] = {'x', 0x0E};
  screen.cursorCol = 8;
  const std::string first = renderFrame(view, screen, ColourMode::Ansi16);
  EXPECT_EQ(first, "\x1b[0;93;40mx");
  // Ten bytes of SGR and one glyph.
  EXPECT_EQ(first.size(), 11u);

  // The next character needs the glyph only.
  screen.cells[11][8] = {'y', 0x0E};
  screen.cursorCol = 9;
  // The view remembers the attribute and the cursor from the frame before, so neither is sent
  // again.
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "y");
}

TEST(Renderer, OneCellAwayFromTheCursor) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  // Row 3, column 40 is 4;41 on the wire, and the cursor at row 11, column 7 is 12;8.
  screen.cells[3][40] = {'*', 0x0E};
  // Move there, set the attribute, the glyph, and the cursor back.
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[4;41H\x1b[0;93;40m*\x1b[12;8H");
}

TEST(Renderer, ShortGapsAreRewrittenNotJumped) {
  ScreenBuffer screen = sampleScreen();
  // Gives columns 7 to 9 the attribute of the later changes before the first frame; a gap in
  // another colour would need SGR sequences to rewrite.
  writeText(screen, 11, 7, "   ", 0x0E);
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  screen.cells[11][7] = {'b', 0x0E};
  screen.cells[11][10] = {'a', 0x0E};  // two unchanged blanks of the same colour between
  screen.cells[11][30] = {'c', 0x0E};  // far away on the same row: a column move
  // Rewriting the two blanks costs two bytes, while the jump "\x1b[11G" would cost five. Column 30
  // is far enough for a jump, and the way back to column 7 stays on the row, so it needs only a
  // column too.
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[0;93;40mb  a\x1b[31Gc\x1b[8G");
}

TEST(Renderer, CursorHiddenOutsideTheScreen) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, ColourMode::Ansi16);
  screen.cursorRow = kScreenRows;  // one row below the screen hides the cursor
  screen.cursorCol = 0;
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[?25l");
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "");
  screen.cursorRow = 2;
  screen.cursorCol = 0;
  EXPECT_EQ(renderFrame(view, screen, ColourMode::Ansi16), "\x1b[3;1H\x1b[?25h");
}

TEST(Renderer, WithoutUtf8OnlyAsciiAndLineDrawingGoOut) {
  const ScreenBuffer want = sampleScreen();
  TerminalView view;
  const OutputStyle ascii{ColourMode::Ansi16, Charset::Ascii};
  const std::string frame = renderFrame(view, want, ascii);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
  EXPECT_NE(frame.find("\x1b)0"), std::string::npos);  // G1 is the line-drawing set
  VtTerminal t;
  t.apply(frame);
  expectShows(t, want, ascii);
  std::string title;
  for (int c = 0; c < 12; ++c) title += t.at(0, c).glyph;
  EXPECT_EQ(title, "\u250C\u2500\u2500 Vexa \u2500\u2500\u2510");  // the double frame, single
  EXPECT_EQ(t.at(5, 5).glyph, "o");                                // a smiley's stand-in

  // One rule cell changed: shifted out and in around it, the rest of the row untouched.
  ScreenBuffer next = want;
  next.cells[0][3] = {0xCD, 0x1F};
  next.cells[0][4] = {'X', 0x1F};
  EXPECT_EQ(renderFrame(view, next, ascii), "\x1b[1;4H\x1b[0;97;44m\x0eq\x0fX\x1b[12;8H");
}

TEST(Renderer, StandInsCoverTheWholeCodePage) {
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const AsciiGlyph g = cp437ToAscii(static_cast<std::uint8_t>(b));
    // Holds for line-drawing letters too: they are printable ASCII until the terminal shifts.
    EXPECT_GE(g.ch, 0x20);
    EXPECT_LT(g.ch, 0x7F);
    if (g.lineDrawing) {
      EXPECT_FALSE(lineDrawingGlyph(g.ch).empty());
    }
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(g.ch, b);
    }
  }
  struct Case {
    std::uint8_t byte;
    const char* shown;
  };
  // Double rules and corners fold onto the single ones, shades and blocks become '#', and accented
  // letters lose their accent. Degree, plus-minus and pi keep their glyphs because the
  // line-drawing set has them.
  const Case cases[] = {
      {0xCD, "\u2500"}, {0xBA, "\u2502"}, {0xC9, "\u250C"}, {0xBC, "\u2518"}, {0xCE, "\u253C"},
      {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xB0, "#"},      {0xB2, "#"},      {0xDB, "#"},
      {0x1A, ">"},      {0x1B, "<"},      {0x18, "^"},      {0x19, "v"},      {0x82, "e"},
      {0x8E, "A"},      {0xA4, "n"},      {0xF8, "\u00B0"}, {0xF1, "\u00B1"}, {0xE3, "\u03C0"},
      {0xFF, " "},      {0x00, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(glyphOf(c.byte, Charset::Ascii), c.shown);
  }
}

TEST(Renderer, ALargerTerminalIsBlackBeyondTheScreen) {
  for (ColourMode mode : kAllModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ScreenBuffer want = sampleScreen();
    TerminalView view;
    view.columns = 100;
    view.rows = 30;
    VtTerminal t(100, 30);
    t.apply(renderFrame(view, want, mode));
    expectShows(t, want, mode);
    for (int r = 0; r < 30; ++r) {
      for (int c = r < kScreenRows ? kScreenColumns : 0; c < 100; ++c) {
        ASSERT_EQ(t.at(r, c).glyph, " ");
        ASSERT_EQ(t.at(r, c).sgr, sgrFor(kBlackAttr, mode)) << "row " << r << " column " << c;
      }
    }
    EXPECT_EQ(renderFrame(view, want, mode), "");  // painted once, on the repaint
  }
}

TEST(Renderer, RandomChangesAlwaysShowTheBuffer) {
  for (int n = 0; n < 2 * static_cast<int>(std::size(kAllModes)); ++n) {
    const OutputStyle mode{kAllModes[n / 2], n % 2 ? Charset::Ascii : Charset::Utf8};
    SCOPED_TRACE(n);
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % bound;
    };
    const std::uint8_t attrs[] = {0x07, 0x07, 0x1E, 0x70};
    ScreenBuffer want;
    TerminalView view;
    VtTerminal t;
    for (int frame = 0; frame < 60; ++frame) {
      const std::uint32_t changes = frame % 10 == 0 ? 400 : next(12);
      for (std::uint32_t k = 0; k < changes; ++k) {
        Cell& cell = want.cells[next(kScreenRows)][next(kScreenColumns)];
        cell.ch = static_cast<std::uint8_t>(next(256));
        cell.attr = next(3) ? attrs[next(4)] : static_cast<std::uint8_t>(next(256));
      }
      want.cursorRow = static_cast<int>(next(kScreenRows + 2));  // sometimes hidden
      want.cursorCol = static_cast<int>(next(kScreenColumns));
      if (frame == 30) view.valid = false;  // as after a resize
      const std::string bytes = renderFrame(view, want, mode);
      if (mode.charset == Charset::Ascii) {
        for (char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
      }
      t.apply(bytes);
      expectShows(t, want, mode);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace vexa::platform
