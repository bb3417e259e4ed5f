// Character art decoded back: the sub-pixels it shows are the picture's, scaled with thin
// lines kept, in its true proportions, inside its area, with no byte beyond ASCII without
// UTF-8.
#include "platform/text_art.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/pc_colours.h"

namespace vexa::platform {
namespace {

// The quadrant blocks, by mask (top left 1, top right 2, bottom left 4, bottom right 8).
const std::map<std::string, int>& quadrantMasks() {
  static const std::map<std::string, int> masks = {
      {" ", 0},       {"\u2598", 1},  {"\u259D", 2},  {"\u2580", 3},
      {"\u2596", 4},  {"\u258C", 5},  {"\u259E", 6},  {"\u259B", 7},
      {"\u2597", 8},  {"\u259A", 9},  {"\u2590", 10}, {"\u259C", 11},
      {"\u2584", 12}, {"\u2599", 13}, {"\u259F", 14}, {"\u2588", 15},
  };
  return masks;
}

// A terminal of columns x rows cells that understands what character art sends: cursor
// positioning, SGR with the 16 colours or 24-bit colour, UTF-8 glyphs.
struct ArtTerminal {
  struct Shown {
    std::string glyph = "?";
    int fg = -1;  // PC colour (16-colour SGR) or 0xRRGGBB (24-bit), -1 none
    int bg = -1;
  };
  ArtTerminal(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}
  int columns, rows;
  std::vector<Shown> cells;
  int row = 0, col = 0, fg = -1, bg = -1;

  Shown& at(int r, int c) { return cells[static_cast<std::size_t>(r * columns + c)]; }

  static int pcOfAnsi(int ansi) {
    for (int pc = 0; pc < 8; ++pc) {
      if (ANSI_INDEX[pc] == ansi) return pc;
    }
    return -1;
  }

  void sgr(const std::string& params) {
    std::vector<int> p;
    std::size_t start = 0;
    while (start <= params.size()) {
      std::size_t end = params.find(';', start);
      if (end == std::string::npos) end = params.size();
      p.push_back(end > start ? std::stoi(params.substr(start, end - start)) : 0);
      start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int v = p[i];
      if (v == 0)
        fg = bg = -1;
      else if (v >= 30 && v <= 37)
        fg = pcOfAnsi(v - 30);
      else if (v >= 90 && v <= 97)
        fg = pcOfAnsi(v - 90) + 8;
      else if (v >= 40 && v <= 47)
        bg = pcOfAnsi(v - 40);
      else if (v >= 100 && v <= 107)
        bg = pcOfAnsi(v - 100) + 8;
      else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        (v == 38 ? fg : bg) = (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
        i += 4;
      } else if (v == 1) {
        // bold: monochrome ink
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }

  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        const std::string params = bytes.substr(i + 2, end - i - 2);
        if (bytes[end] == 'm') {
          sgr(params);
        } else {
          ASSERT_EQ(bytes[end], 'H');
          const std::size_t semi = params.find(';');
          row = std::stoi(params.substr(0, semi)) - 1;
          col = std::stoi(params.substr(semi + 1)) - 1;
        }
        i = end + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "control byte in character art";
      const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      ASSERT_TRUE(row >= 0 && row < rows && col >= 0 && col < columns)
          << "glyph outside the area at " << row << "," << col;
      at(row, col) = {bytes.substr(i, length), fg, bg};
      ++col;  // never at the terminal's edge here: the area is smaller in these tests
      i += length;
    }
  }

  // The PC colour of sub-pixel (x, y) of the quadrant grid (2 x 2 a cell).
  int subPixel(int x, int y) {
    const Shown& s = at(y / 2, x / 2);
    const auto m = quadrantMasks().find(s.glyph);
    EXPECT_NE(m, quadrantMasks().end()) << "not a quadrant: " << s.glyph;
    const int bit = 1 << ((y % 2) * 2 + x % 2);
    return (m->second & bit) ? s.fg : s.bg;
  }
};

Framebuffer vgaPicture(int width, int height) {
  Framebuffer f;
  f.width = width;
  f.height = height;
  f.pixels.assign(static_cast<std::size_t>(width * height), 0);
  for (int i = 0; i < 16; ++i) {
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(VGA_RGB[i] >> 16),
                                              static_cast<std::uint8_t>(VGA_RGB[i] >> 8),
                                              static_cast<std::uint8_t>(VGA_RGB[i])};
  }
  return f;
}

void set(Framebuffer& f, int x, int y, int colour) {
  f.pixels[static_cast<std::size_t>(y * f.width + x)] = static_cast<std::uint8_t>(colour);
}

TEST(CharacterArt, ShowsEveryQuadrantOfAPictureThatFitsExactly) {
  // 40 x 20 cells of 8 x 16 pixels take a 80 x 80 picture of square pixels whole: each
  // quadrant of a cell stands for 1 x 2 pixels, and each cell has at most two colours.
  Framebuffer f = vgaPicture(80, 80);
  std::vector<int> expected(80 * 40);
  std::uint32_t seed = 7;
  for (int sy = 0; sy < 40; ++sy) {
    for (int sx = 0; sx < 80; ++sx) {
      seed = seed * 1103515245u + 12345u;
      const int ink = 1 + ((sx / 2 + sy / 2) % 15);
      const int colour = (seed >> 16) % 2 ? ink : 0;
      expected[static_cast<std::size_t>(sy * 80 + sx)] = colour;
      set(f, sx, sy * 2, colour);
      set(f, sx, sy * 2 + 1, colour);
    }
  }
  const CellArea area{3, 2, 40, 20, 8, 16};
  EXPECT_EQ(placePicture(f, area).columns, 40);
  EXPECT_EQ(placePicture(f, area).rows, 20);
  ArtTerminal t(50, 30);
  t.apply(characterArt(f, area, {ColourMode::Ansi16, Charset::Utf8}));
  for (int sy = 0; sy < 40; ++sy) {
    for (int sx = 0; sx < 80; ++sx) {
      ASSERT_EQ(t.subPixel(sx + 4, sy + 2), expected[static_cast<std::size_t>(sy * 80 + sx)])
          << "sub-pixel " << sx << "," << sy;
    }
  }
  EXPECT_EQ(t.at(0, 0).glyph, "?");  // nothing outside the area
  EXPECT_EQ(t.at(22, 43).glyph, "?");
}

TEST(CharacterArt, TrueProportionsCentredAndThinLinesKept) {
  // A 640 x 480 picture of square pixels on 80 x 25 cells of unknown size (twice as tall as
  // wide): 67 columns by 25 rows, centred, the sides in the picture's background.
  Framebuffer f = vgaPicture(640, 480);
  f.palette[0] = {0, 0, 170};                        // a blue background
  for (int x = 0; x < 640; ++x) set(f, x, 240, 15);  // one-pixel lines
  for (int y = 0; y < 480; ++y) set(f, 320, y, 14);
  const CellArea area{1, 1, 80, 25, 0, 0};
  const ArtPlace place = placePicture(f, area);
  EXPECT_EQ(place.columns, 67);
  EXPECT_EQ(place.rows, 25);
  EXPECT_EQ(place.column, 7);
  ArtTerminal t(80, 25);
  t.apply(characterArt(f, area, {ColourMode::Ansi16, Charset::Utf8}));
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(t.at(r, 0).bg, 1) << r;  // blue beside the picture
    EXPECT_EQ(t.at(r, 79).bg, 1) << r;
    EXPECT_EQ(t.at(r, 0).glyph, " ");
  }
  // The horizontal line lies in sub-pixel row 240 * 50 / 480 = 25 across the whole picture.
  // (The cell where the lines cross shows two of its three colours: its own test below.)
  const int crossing = 12 + 67;
  for (int sx = 12; sx < 12 + 134; ++sx) {
    if (sx / 2 == crossing / 2) continue;
    ASSERT_EQ(t.subPixel(sx, 25), 15) << sx;
    ASSERT_EQ(t.subPixel(sx, 24), 1) << sx;
  }
  // The vertical line in sub-pixel column 320 * 134 / 640 = 67 from top to bottom.
  for (int sy = 0; sy < 50; ++sy) {
    if (sy / 2 == 25 / 2) continue;
    ASSERT_EQ(t.subPixel(crossing, sy), 14) << sy;
    ASSERT_EQ(t.subPixel(crossing - 1, sy), 1) << sy;
  }
  // Where they cross, both lines keep their shape (in one ink colour) on the background.
  EXPECT_NE(t.subPixel(crossing - 1, 25), 1);
  EXPECT_NE(t.subPixel(crossing, 24), 1);
  EXPECT_EQ(t.subPixel(crossing - 1, 24), 1);
}

TEST(CharacterArt, ColourModes) {
  // Three colours in one cell: the background and two inks, of which the one that stands out
  // more from the background is shown (entry 5 is nearly black, entry 12 a light red).
  Framebuffer f = vgaPicture(2, 2);
  f.palette[5] = {1, 2, 3};
  f.palette[12] = {250, 80, 90};
  set(f, 0, 0, 5);
  set(f, 1, 1, 12);
  const CellArea one{1, 1, 1, 1, 10, 10};
  const std::string exact = characterArt(f, one, {ColourMode::TrueColour, Charset::Utf8});
  EXPECT_NE(exact.find("\x1b[0;38;2;250;80;90;48;2;0;0;0m\u259A"), std::string::npos) << exact;
  const std::string ansi = characterArt(f, one, {ColourMode::Ansi16, Charset::Utf8});
  EXPECT_NE(ansi.find("\x1b[0;91;40m\u259A"), std::string::npos) << ansi;
  const std::string ansi256 = characterArt(f, one, {ColourMode::Ansi256, Charset::Utf8});
  EXPECT_NE(ansi256.find("38;5;203;48;5;16m"), std::string::npos) << ansi256;
  // The Linux console: half blocks, bright as bold; the top half is the nearly black entry.
  const std::string linux = characterArt(f, one, {ColourMode::Linux, Charset::Utf8});
  EXPECT_NE(linux.find("\x1b[0;1;31;40m\u2584"), std::string::npos) << linux;
  const std::string mono = characterArt(f, one, {ColourMode::Mono, Charset::Utf8});
  EXPECT_NE(mono.find("\x1b[0m\u259A"), std::string::npos) << mono;  // ink as the glyph
}

TEST(CharacterArt, WithoutUtf8OneColourACellAndOnlyAscii) {
  Framebuffer f = vgaPicture(64, 64);
  for (int i = 0; i < 64; ++i) set(f, i, i, 10);  // a diagonal
  const CellArea area{1, 1, 32, 16, 8, 16};
  for (ColourMode mode : {ColourMode::Ansi16, ColourMode::Mono}) {
    const std::string art = characterArt(f, area, {mode, Charset::Ascii});
    for (char c : art) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    ArtTerminal t(32, 16);
    t.apply(art);
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 32; ++c) {
        const bool onLine = c / 2 == r;
        if (mode == ColourMode::Mono)
          ASSERT_EQ(t.at(r, c).glyph, onLine ? "#" : " ") << r << "," << c;
        else
          ASSERT_EQ(t.at(r, c).bg, onLine ? 10 : 0) << r << "," << c;
      }
    }
  }
}

TEST(CharacterArt, AnEmptyPictureIsItsAreaInBlack) {
  const Framebuffer empty;
  ArtTerminal t(4, 2);
  t.apply(characterArt(empty, {1, 1, 4, 2, 0, 0}, {ColourMode::Ansi16, Charset::Utf8}));
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.at(r, c).glyph, " ");
  }
}

}  // namespace
}  // namespace vexa::platform
