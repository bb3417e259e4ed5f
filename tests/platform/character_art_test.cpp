// Character art read back through a terminal: every symbol set in every colour mode shows the
// picture's sub-cells, scaled with thin lines kept, in its true proportions, inside its area;
// the Linux console's bright colours stay bright; no byte beyond ASCII without UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_encoders.h"
#include "platform/pc_colours.h"
#include "tests/platform/art_terminal.h"

namespace vexa::platform {
namespace {

using art_test::ArtTerminal;
using art_test::kExactArea;
using art_test::setPixel;
using art_test::testPicture;
using art_test::vgaPicture;

constexpr ArtSymbols kAllSymbols[] = {ArtSymbols::Blocks, ArtSymbols::Sextants, ArtSymbols::Braille,
                                      ArtSymbols::HalfBlocks, ArtSymbols::Cells};
constexpr ColourMode kAllModes[] = {ColourMode::TrueColour, ColourMode::Ansi256, ColourMode::Ansi16,
                                    ColourMode::Linux, ColourMode::Mono};

// What a sub-cell of palette entry `want` (VGA palette) looks like in the colour mode: the
// exact colour, the nearest PC colour (dim on the Linux console where only a background can
// show it), or in monochrome ink or none.
bool showsColour(const Rgb& shown, int want, ColourMode mode, bool backgroundOnly) {
  switch (mode) {
    case ColourMode::TrueColour: return shown == kVgaRgb[static_cast<std::size_t>(want)];
    case ColourMode::Mono:
      return shown == (want != 0 ? art_test::kDefaultFg : art_test::kDefaultBg);
    case ColourMode::Linux:
      if (backgroundOnly) return nearestPcColour(shown) == (want & 7);
      [[fallthrough]];
    default: return nearestPcColour(shown) == want;
  }
}

TEST(CharacterArt, EverySymbolSetShowsEachSubCellInEveryColourMode) {
  // A picture of one pixel a sub-cell (its pixels shaped like the sub-cells of 6 x 12 cells),
  // each cell in the background and one ink, the sub-cells at random: every glyph of every
  // set comes up, in bright and dim inks alike.
  const CellArea area{3, 2, 12, 5, 6, 12};
  for (const ArtSymbols symbols : kAllSymbols) {
    const int across = ArtTerminal::across(symbols), down = ArtTerminal::down(symbols);
    const int gw = area.columns * across, gh = area.rows * down;
    Framebuffer fb = vgaPicture(gw, gh);
    fb.xAspect = 6 / across;
    fb.yAspect = 12 / down;
    std::uint32_t seed = 7;
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int ink = 1 + (x / across * 4 + y / down * 7) % 15;
        setPixel(fb, x, y, (seed >> 16) % 3 == 0 ? 0 : ink);
      }
    for (const ColourMode mode : kAllModes) {
      SCOPED_TRACE("symbols " + std::to_string(static_cast<int>(symbols)) + ", colours " +
                   std::to_string(static_cast<int>(mode)));
      ArtTerminal t(area.column + area.columns + 3, area.row + area.rows + 2);
      t.apply(encodeCharacterArt(fb, area, symbols, mode));
      int wrong = 0;
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
          const int want = fb.at(x, y);
          const Rgb shown = t.subCell(area.column * across + x, area.row * down + y, symbols);
          wrong += !showsColour(shown, want, mode, symbols == ArtSymbols::Cells);
        }
      EXPECT_EQ(wrong, 0);
      for (int r = 0; r < area.row + area.rows + 2; ++r)
        for (int c = 0; c < area.column + area.columns + 3; ++c) {
          const bool inside = c >= area.column && c < area.column + area.columns && r >= area.row &&
                              r < area.row + area.rows;
          ASSERT_EQ(t.at(c, r).glyph != 0, inside) << "cell " << c << "," << r;
        }
    }
  }
}

// The picture scaled to sub-cells as the art should show it: any ink in a sub-cell wins.
int expectedSub(const Framebuffer& fb, int gw, int gh, int sx, int sy) {
  const int xa = sx * fb.width / gw, xb = std::max(xa + 1, (sx + 1) * fb.width / gw);
  const int ya = sy * fb.height / gh, yb = std::max(ya + 1, (sy + 1) * fb.height / gh);
  int count[16] = {};
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) ++count[fb.at(x, y)];
  int best = 0;
  for (int c = 1; c < 16; ++c)
    if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
  return best;
}

TEST(CharacterArt, CellsShowThePictureScaledToSubCells) {
  const Framebuffer fb = testPicture();
  for (const ArtSymbols symbols : kAllSymbols)
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Ansi16}) {
      SCOPED_TRACE(static_cast<int>(symbols) * 10 + static_cast<int>(mode));
      ArtTerminal t(20, 6);
      t.apply(encodeCharacterArt(fb, kExactArea, symbols, mode));
      const int gw = 20 * ArtTerminal::across(symbols), gh = 6 * ArtTerminal::down(symbols);
      int wrong = 0;
      for (int sy = 0; sy < gh; ++sy)
        for (int sx = 0; sx < gw; ++sx)
          wrong += !(t.subCell(sx, sy, symbols) ==
                     fb.palette[static_cast<std::size_t>(expectedSub(fb, gw, gh, sx, sy))]);
      EXPECT_EQ(wrong, 0);
    }
}

TEST(CharacterArt, ScaledDownOneCellLinesStayVisible) {
  // The sub-cells are 4 x 8 pixels here; a one-pixel line still lights its row of cells.
  const Framebuffer fb = testPicture();
  const std::string out =
      encodeCharacterArt(fb, {0, 0, 10, 3, 8, 16}, ArtSymbols::Blocks, ColourMode::TrueColour);
  ArtTerminal t(10, 3);
  t.apply(out);
  int yellow = 0;
  for (int sy = 0; sy < 6; ++sy)
    for (int sx = 0; sx < 20; ++sx) yellow += t.subCell(sx, sy, ArtSymbols::Blocks) == kVgaRgb[14];
  EXPECT_EQ(yellow, 10);  // the line at row 70 of 96 across half the picture's width
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
}

TEST(CharacterArt, TrueProportionsCentredAndThinLinesKept) {
  // A 640 x 480 picture of square pixels on 80 x 25 cells of unknown size (twice as tall as
  // wide): 67 columns by 25 rows, centred, the sides in the picture's background.
  Framebuffer f = vgaPicture(640, 480);
  f.palette[0] = {0, 0, 170};                             // a blue background
  for (int x = 0; x < 640; ++x) setPixel(f, x, 240, 15);  // one-pixel lines
  for (int y = 0; y < 480; ++y) setPixel(f, 320, y, 14);
  const CellArea area{0, 0, 80, 25, 0, 0};
  const CellArea place = fitPicture(f, area);
  EXPECT_EQ(place.columns, 67);
  EXPECT_EQ(place.rows, 25);
  EXPECT_EQ(place.column, 6);
  ArtTerminal t(80, 25);
  t.apply(encodeCharacterArt(f, area, ArtSymbols::Blocks, ColourMode::Ansi16));
  const Rgb blue = kVgaRgb[1];
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(t.at(0, r).bg, blue) << r;  // blue beside the picture
    EXPECT_EQ(t.at(79, r).bg, blue) << r;
    EXPECT_EQ(t.at(0, r).glyph, U' ');
  }
  auto sub = [&t](int x, int y) { return t.subCell(x, y, ArtSymbols::Blocks); };
  // The horizontal line lies in sub-cell row 240 * 50 / 480 = 25 across the whole picture.
  // (The cell where the lines cross is tested below.)
  const int crossing = 12 + 67;
  for (int sx = 12; sx < 12 + 134; ++sx) {
    if (sx / 2 == crossing / 2) continue;
    ASSERT_EQ(sub(sx, 25), kVgaRgb[15]) << sx;
    ASSERT_EQ(sub(sx, 24), blue) << sx;
  }
  // The vertical line in sub-cell column 320 * 134 / 640 = 67 from top to bottom.
  for (int sy = 0; sy < 50; ++sy) {
    if (sy / 2 == 25 / 2) continue;
    ASSERT_EQ(sub(crossing, sy), kVgaRgb[14]) << sy;
    ASSERT_EQ(sub(crossing - 1, sy), blue) << sy;
  }
  // Where they cross, both lines keep their shape (in one ink colour) on the background.
  EXPECT_NE(sub(crossing - 1, 25), blue);
  EXPECT_NE(sub(crossing, 24), blue);
  EXPECT_EQ(sub(crossing - 1, 24), blue);
}

TEST(CharacterArt, ColourModes) {
  // Three colours in one cell: the background and two inks, of which the one that stands out
  // more from the background is shown (entry 5 is nearly black, entry 12 a light red).
  Framebuffer f = vgaPicture(2, 2);
  f.palette[5] = {1, 2, 3};
  f.palette[12] = {250, 80, 90};
  setPixel(f, 0, 0, 5);
  setPixel(f, 1, 1, 12);
  const CellArea one{0, 0, 1, 1, 10, 10};
  auto art = [&](ArtSymbols symbols, ColourMode mode) {
    return encodeCharacterArt(f, one, symbols, mode);
  };
  EXPECT_EQ(art(ArtSymbols::Blocks, ColourMode::TrueColour),
            "\x1b[0m\x1b[1;1H\x1b[0;38;2;250;80;90;48;2;0;0;0m\u259A\x1b[0m");
  EXPECT_EQ(art(ArtSymbols::Blocks, ColourMode::Ansi16),
            "\x1b[0m\x1b[1;1H\x1b[0;91;40m\u259A\x1b[0m");
  EXPECT_EQ(art(ArtSymbols::Blocks, ColourMode::Ansi256),
            "\x1b[0m\x1b[1;1H\x1b[0;38;5;203;48;5;16m\u259A\x1b[0m");
  // Half blocks: the top half is the nearly black entry, shown as the background; bright as
  // bold.
  EXPECT_EQ(art(ArtSymbols::HalfBlocks, ColourMode::Linux),
            "\x1b[0m\x1b[1;1H\x1b[0;1;31;40m\u2584\x1b[0m");
  EXPECT_EQ(art(ArtSymbols::Blocks, ColourMode::Mono), "\x1b[0m\x1b[1;1H\u259A\x1b[0m");
  EXPECT_EQ(art(ArtSymbols::Braille, ColourMode::Ansi16),
            "\x1b[0m\x1b[1;1H\x1b[0;91;40m\u28A3\x1b[0m");  // both inks in the one
  EXPECT_EQ(art(ArtSymbols::Cells, ColourMode::Ansi16), "\x1b[0m\x1b[1;1H\x1b[0;91;101m \x1b[0m");
  EXPECT_EQ(art(ArtSymbols::Cells, ColourMode::Mono), "\x1b[0m\x1b[1;1H#\x1b[0m");
}

TEST(CharacterArt, TheLinuxConsoleShowsBrightColoursInTheForeground) {
  // Its backgrounds are the eight dim colours: a bright colour goes to the foreground, also
  // where it would be the background, and a cell all in one bright colour is a full block.
  Framebuffer f = vgaPicture(3, 2);
  setPixel(f, 0, 0, 14);  // yellow over blue
  setPixel(f, 0, 1, 1);
  setPixel(f, 1, 0, 1);  // blue over yellow
  setPixel(f, 1, 1, 14);
  setPixel(f, 2, 0, 15);  // white all through
  setPixel(f, 2, 1, 15);
  const std::string out =
      encodeCharacterArt(f, {0, 0, 3, 1, 8, 16}, ArtSymbols::HalfBlocks, ColourMode::Linux);
  EXPECT_EQ(out, "\x1b[0m\x1b[1;1H\x1b[0;1;33;44m\u2580\u2584\x1b[0;1;37;40m\u2588\x1b[0m");
  // A bright background of the whole picture: full blocks in it.
  Framebuffer plain = vgaPicture(1, 2);
  plain.palette[0] = kVgaRgb[11];
  EXPECT_EQ(
      encodeCharacterArt(plain, {0, 0, 1, 1, 8, 16}, ArtSymbols::HalfBlocks, ColourMode::Linux),
      "\x1b[0m\x1b[1;1H\x1b[0;1;36;46m\u2588\x1b[0m");
}

TEST(CharacterArt, WithoutUtf8OneCellAPixelAndOnlyAscii) {
  Framebuffer f = vgaPicture(64, 64);
  for (int i = 0; i < 64; ++i) setPixel(f, i, i, 10);  // a diagonal
  const CellArea area{0, 0, 32, 16, 8, 16};
  for (const ColourMode mode : kAllModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::string art = encodeGraphics(GraphicsForm::Text, f, area, {mode, Charset::Ascii});
    for (const char c : art) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    ArtTerminal t(32, 16);
    t.apply(art);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 32; ++c) {
        const bool onLine = c / 2 == r;
        const ArtTerminal::Cell& cell = t.at(c, r);
        if (mode == ColourMode::Mono)
          ASSERT_EQ(cell.glyph, onLine ? U'#' : U' ') << c << "," << r;
        else
          ASSERT_EQ(nearestPcColour(cell.bg), onLine ? (mode == ColourMode::Linux ? 2 : 10) : 0)
              << c << "," << r;
      }
  }
}

TEST(CharacterArt, APictureWithoutPixelsIsItsAreaInTheBackground) {
  Framebuffer cut = vgaPicture(40, 30);
  cut.pixels.resize(100);  // fewer pixels than its size says
  for (const Framebuffer& picture : {Framebuffer{}, cut}) {
    ArtTerminal t(6, 4);
    t.apply(encodeGraphics(GraphicsForm::Text, picture, {1, 1, 4, 2, 0, 0},
                           {ColourMode::Ansi16, Charset::Utf8}));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 6; ++c) {
        const bool inside = c >= 1 && c < 5 && r >= 1 && r < 3;
        EXPECT_EQ(t.at(c, r).glyph, inside ? U' ' : U'\0') << c << "," << r;
      }
  }
}

TEST(CharacterArt, MonochromeSendsGlyphsWithoutColours) {
  const std::string out =
      encodeCharacterArt(testPicture(), kExactArea, ArtSymbols::Braille, ColourMode::Mono);
  EXPECT_EQ(out.find("38;"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[0;"), std::string::npos);
  EXPECT_NE(out.find("\xe2\xa3\xbf"), std::string::npos);  // U+28FF: all eight dots
}

}  // namespace
}  // namespace vexa::platform
