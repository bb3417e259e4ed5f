// The graphics encoders, checked by decoding what they wrote: the kitty and sixel streams are
// parsed back into pixels, the character art into cell colours, the PNG file read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics_encoders.h"

#ifdef VEXA_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef VEXA_HAVE_PNG
#include <png.h>
#endif

namespace vexa::platform {
namespace {

// Entry bits are 1 blue, 2 green, 4 red and 8 bright, the order pcFromSgr produces. Entry 6 breaks
// the pattern: its green is 85, making brown instead of dark yellow.
constexpr Rgb kPc[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                         {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                         {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                         {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// 160 x 96 pixels, 20 x 6 cells of 8 x 16: two filled blocks on the cell grid and two
// one-pixel lines on the background, so that no cell holds more than two colours.
Framebuffer testPicture() {
  Framebuffer fb;
  fb.width = 160;
  fb.height = 96;
  for (int i = 0; i < 16; ++i) fb.palette[static_cast<std::size_t>(i)] = kPc[i];
  fb.pixels.assign(160 * 96, 0);
  auto set = [&fb](int x, int y, std::uint8_t c) {
    fb.pixels[static_cast<std::size_t>(y * 160 + x)] = c;
  };
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) set(x, y, 1);
  for (int y = 48; y < 96; ++y)
    for (int x = 80; x < 160; ++x) set(x, y, 4);
  // Row 70 falls in cell row 4 (70 / 16), left of the second block; column 120 falls in cell
  // column 15 (120 / 8), right of the first. Each line therefore crosses background alone, which
  // keeps the two-colour limit per cell.
  for (int x = 0; x < 80; ++x) set(x, 70, 14);
  for (int y = 0; y < 40; ++y) set(120, y, 10);
  return fb;
}

const CellArea kExactArea{0, 0, 20, 6, 8, 16};  // the picture's own size: no scaling

std::string base64Decode(const std::string& text) {
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    int d;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+')
      d = 62;
    else if (c == '/')
      d = 63;
    else
      continue;
    // Characters outside the alphabet, the '=' padding among them, never get here. Each character
    // adds 6 bits and a byte leaves once 8 are waiting: after two characters 12 bits give one byte
    // and keep 4, and after four characters nothing is left over.
    value = (value << 6) | d;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(FitPicture, KeepsTheProportionsAndCentres) {
  Framebuffer vga;
  vga.width = 640;
  vga.height = 480;
  const CellArea fit = fitPicture(vga, {0, 0, 80, 25, 8, 16});
  EXPECT_EQ(fit.rows, 25);
  EXPECT_EQ(fit.columns, 66);  // 400 pixels high make 533 wide
  // The 14 spare columns are split evenly, 7 on each side.
  EXPECT_EQ(fit.column, 7);
  Framebuffer cga;
  cga.width = 640;
  cga.height = 200;
  // Pixels much taller than wide: 640 * 4167 to 200 * 10000 is about 1.333, so this picture must
  // fit exactly like the 640 x 480 one.
  cga.xAspect = 4167;
  cga.yAspect = 10000;
  EXPECT_EQ(fitPicture(cga, {0, 0, 80, 25, 8, 16}).columns, 66);  // the same 4:3 screen
  // Here the height is the limit, so the spare room is all at the sides. The area's own offset of
  // 2 must be added to the centring, and the row stays at 1.
  const CellArea wide = fitPicture(vga, {2, 1, 200, 10, 8, 16});
  EXPECT_EQ(wide.rows, 10);
  EXPECT_EQ(wide.column, 2 + (200 - wide.columns) / 2);
  EXPECT_EQ(wide.row, 1);
}

// The kitty stream: its escape sequences, their keys and the joined payload.
struct KittyImage {
  std::map<std::string, std::string> keys;  // of the first transmission chunk
  std::string payload;
  int chunks = 0;
  bool chunkSizesOk = true;
  bool moreFlagsOk = true;
};

// Walks the stream from one escape sequence to the next, splits each into its key list and data,
// and joins the data in order. Text between sequences, such as the cursor move, is skipped by the
// search.
KittyImage parseKitty(const std::string& s) {
  KittyImage image;
  std::size_t pos = 0;
  std::vector<std::string> mFlags;
  while ((pos = s.find("\x1b_G", pos)) != std::string::npos) {
    const std::size_t end = s.find("\x1b\\", pos);
    const std::string body = s.substr(pos + 3, end - pos - 3);
    pos = end + 2;
    const std::size_t semi = body.find(';');
    // Without a semicolon `semi` is npos, so substr takes the whole body as keys and the data
    // below stays empty.
    const std::string control = body.substr(0, semi);
    std::map<std::string, std::string> keys;
    for (std::size_t k = 0; k < control.size();) {
      std::size_t comma = control.find(',', k);
      if (comma == std::string::npos) comma = control.size();
      const std::string kv = control.substr(k, comma - k);
      keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      k = comma + 1;
    }
    // Leaving the delete out keeps it from being counted as a chunk and from supplying the keys
    // that belong to the image.
    if (keys.count("a") && keys["a"] == "d") continue;  // the delete before the image
    if (image.chunks == 0) image.keys = keys;
    const std::string data = semi == std::string::npos ? "" : body.substr(semi + 1);
    image.chunkSizesOk = image.chunkSizesOk && data.size() <= 4096 && data.size() % 4 == 0;
    // A chunk without an m key records an empty string, which matches neither "1" nor "0" and so
    // fails the flag check after the loop.
    mFlags.push_back(keys["m"]);
    image.payload += data;
    ++image.chunks;
  }
  // Every chunk but the last must announce more data with 1, and the last must end the image with
  // 0. A single chunk therefore needs m=0.
  for (std::size_t i = 0; i < mFlags.size(); ++i)
    image.moreFlagsOk = image.moreFlagsOk && mFlags[i] == (i + 1 < mFlags.size() ? "1" : "0");
  return image;
}

TEST(Kitty, StreamDecodesBackToThePicture) {
  const Framebuffer fb = testPicture();
  const std::string out = encodeKitty(fb, {3, 2, 40, 12, 8, 16}, 7);
  // The area is 320 x 192 pixels, twice the picture both ways, so the fit fills it. Zero-based
  // column 3 and row 2 become the one-based 3;4, row first.
  EXPECT_EQ(out.rfind("\x1b[3;4H", 0), 0u);  // the cursor goes to the fitted area first
  EXPECT_NE(out.find(kittyDelete(7)), std::string::npos);
  const KittyImage image = parseKitty(out);
  EXPECT_EQ(image.keys.at("a"), "T");
  EXPECT_EQ(image.keys.at("f"), "24");
  // s and v are the picture's own pixels while c and r count cells: the data goes out unscaled and
  // the terminal does the enlarging.
  EXPECT_EQ(image.keys.at("s"), "160");
  EXPECT_EQ(image.keys.at("v"), "96");
  EXPECT_EQ(image.keys.at("c"), "40");
  EXPECT_EQ(image.keys.at("r"), "12");
  EXPECT_EQ(image.keys.at("i"), "7");
  // With q=2 the terminal sends no replies, which would otherwise arrive among the keyboard input.
  EXPECT_EQ(image.keys.at("q"), "2");
  EXPECT_TRUE(image.chunkSizesOk);
  EXPECT_TRUE(image.moreFlagsOk);
  std::string rgb = base64Decode(image.payload);
  if (image.keys.count("o")) {
#ifdef VEXA_HAVE_ZLIB
    ASSERT_EQ(image.keys.at("o"), "z");
    std::string inflated(160 * 96 * 3, '\0');
    // On entry `size` is the room in the buffer, on return the bytes written. A stream longer than
    // the picture makes uncompress fail, and a shorter one is caught by the size check after the
    // resize.
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(
        uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                   reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size())),
        Z_OK);
    inflated.resize(size);
    rgb = inflated;
#else
    GTEST_SKIP() << "deflated image, no zlib to inflate it";
#endif
  }
  ASSERT_EQ(rgb.size(), 160u * 96u * 3u);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i) {
    const Rgb& want = fb.palette[fb.pixels[i]];
    // The cast is needed where char is signed: a level of 170 would otherwise compare as -86.
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[3 * i]), want.r) << i;
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[3 * i + 1]), want.g) << i;
    ASSERT_EQ(static_cast<std::uint8_t>(rgb[3 * i + 2]), want.b) << i;
  }
}

// A sixel stream painted into an image of RGB pixels (unpainted pixels black).
struct SixelImage {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
};

// A stream with no sixel introducer gives an image of width 0, which the caller must check before
// it reads pixels.
SixelImage parseSixel(const std::string& s) {
  SixelImage image;
  std::size_t i = s.find("\x1bP");
  if (i == std::string::npos) return image;
  i = s.find('q', i) + 1;
  std::map<int, Rgb> colours;
  int colour = 0, x = 0, band = 0;
  // Reads digits at `i` and leaves `i` on the first character after them; no digits give 0. The
  // callers step over each separator themselves.
  auto number = [&]() {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  // One sixel character is a column of six pixels, bit 0 at the top. Clear bits leave the image
  // untouched, so the passes of several colours over one band add up. Pixels outside the declared
  // size are dropped, which also covers data arriving before a size is known.
  auto paint = [&](int column, int bits) {
    for (int b = 0; b < 6; ++b) {
      const int y = band * 6 + b;
      if (!(bits & (1 << b)) || column >= image.width || y >= image.height) continue;
      image.pixels[static_cast<std::size_t>(y * image.width + column)] = colours[colour];
    }
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    if (c == '"') {
      ++i;
      // The first two numbers are the pixel aspect and are read just to get past them; the next
      // two are the width and height.
      number();
      ++i;
      number();
      ++i;
      image.width = number();
      ++i;
      image.height = number();
      image.pixels.assign(static_cast<std::size_t>(image.width * image.height), Rgb{});
    } else if (c == '#') {
      ++i;
      const int n = number();
      // A semicolon after the number means the register is being defined; a number alone selects
      // the register to paint with.
      if (i < s.size() && s[i] == ';') {
        ++i;
        const int system = number();
        ++i;
        const int r = number();
        ++i;
        const int g = number();
        ++i;
        const int b = number();
        EXPECT_EQ(system, 2);  // RGB in percent
        // Rounds percent back to a level. 170 is 66.7 percent, travels as 67 and comes back as
        // 171, which is why the comparison in the test allows a small difference.
        auto level = [](int p) { return static_cast<std::uint8_t>((p * 255 + 50) / 100); };
        colours[n] = {level(r), level(g), level(b)};
      } else {
        colour = n;
      }
    } else if (c == '!') {
      ++i;
      const int count = number();
      // Data characters start at '?', which stands for no pixels, and run to '~', 63 above it, for
      // all six. The count before the character repeats it.
      const int bits = s[i++] - '?';
      for (int k = 0; k < count; ++k) paint(x++, bits);
    } else if (c == '$') {
      ++i;
      // Back to the left edge in the same band, so that the next colour can be laid over it; '-'
      // below also moves down six pixels.
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      paint(x++, c - '?');
      ++i;
    } else {
      ++i;
    }
  }
  return image;
}

TEST(Sixel, StreamDecodesBackToThePicture) {
  if (!canEncode(GraphicsForm::Sixel)) GTEST_SKIP() << "built without libchafa";
  const Framebuffer fb = testPicture();
  const std::string out = encodeSixel(fb, kExactArea);
  EXPECT_EQ(out.rfind("\x1b[1;1H\x1bP", 0), 0u);
  const SixelImage image = parseSixel(out);
  ASSERT_EQ(image.width, 160);
  // Extra rows at the bottom are accepted and not compared, since the loop below stops at 96.
  ASSERT_GE(image.height, 96);
  int off = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x) {
      const Rgb& want = fb.palette[fb.at(x, y)];
      const Rgb& got = image.pixels[static_cast<std::size_t>(y * 160 + x)];
      // Colours travel in whole percent.
      if (std::abs(got.r - want.r) > 3 || std::abs(got.g - want.g) > 3 ||
          std::abs(got.b - want.b) > 3)
        ++off;
    }
  EXPECT_EQ(off, 0);
}

// Character art read back: per cell the glyph and its two colours, turned into sub-cells.
struct ArtScreen {
  int columns = 0, rows = 0, across = 0, down = 0;
  std::vector<Rgb> sub;  // (columns * across) x (rows * down)
};

// ANSI colours have red in bit 0 and blue in bit 2, PC colours the reverse, so the two bits are
// swapped. 34 becomes 1, blue; 91 becomes 8 + 4 = 12, light red.
int pcFromSgr(int code) {  // 30..37, 90..97 (and 40.., 100..) to a PC colour
  const int bright = code >= 90 ? 8 : 0;
  const int ansi = code % 10;
  return bright | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);
}

// Turns a glyph into a bit mask of its lit sub-cells, bit 0 at the top left, then left to right
// and top to bottom. parseArt unpacks the bits in the same order.
int maskOf(char32_t c, ArtSymbols symbols) {
  if (c == U' ') return 0;
  if (symbols == ArtSymbols::Braille) {
    const int dots = static_cast<int>(c - 0x2800);
    // Braille numbers its dots down the columns, with the bottom row last, so this lists the dot
    // bit for each sub-cell in reading order. U+2808 has bit 3 set, found at index 1: the top
    // right sub-cell, mask 2.
    static constexpr int kBit[8] = {0, 3, 1, 4, 2, 5, 6, 7};
    int mask = 0;
    for (int i = 0; i < 8; ++i)
      if (dots & (1 << kBit[i])) mask |= 1 << i;
    return mask;
  }
  if (symbols == ArtSymbols::Blocks) {
    // The index is the mask itself: 1 is the upper left quarter, 2 the upper right, and 3, both
    // together, the upper half block.
    const char32_t quads[16] = {U' ',   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};
    for (int m = 0; m < 16; ++m)
      if (quads[m] == c) return m;
    return -1;
  }
  // The full and half blocks have code points outside the sextant range and are matched by
  // themselves. 21 is 1 + 4 + 16, the left column of three; 42 is 2 + 8 + 32, the right one.
  if (c == 0x2588) return 63;
  if (c == 0x258C) return 21;
  if (c == 0x2590) return 42;
  const int v = static_cast<int>(c - 0x1FB00) + 1;
  return v < 21 ? v : (v < 40 ? v + 1 : v + 2);
}

ArtScreen parseArt(const std::string& s, ArtSymbols symbols, ColourMode mode, int columns,
                   int rows) {
  ArtScreen art;
  art.columns = columns;
  art.rows = rows;
  art.across = 2;
  art.down = symbols == ArtSymbols::Blocks ? 2 : symbols == ArtSymbols::Sextants ? 3 : 4;
  const int gw = columns * art.across;
  // This filler is not a palette colour, so a sub-cell that no glyph reaches counts as wrong
  // instead of passing for background.
  art.sub.assign(static_cast<std::size_t>(gw * rows * art.down), Rgb{1, 2, 3});
  Rgb fg{}, bg{};
  int col = 0, row = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\x1b') {
      const std::size_t end = s.find_first_of("Hm", i);
      const std::string params = s.substr(i + 2, end - i - 2);
      std::vector<int> p;
      // The <= lets an empty parameter list still yield one entry, which atoi reads as 0.
      for (std::size_t k = 0; k <= params.size();) {
        std::size_t semi = params.find(';', k);
        if (semi == std::string::npos) semi = params.size();
        p.push_back(std::atoi(params.substr(k, semi - k).c_str()));
        k = semi + 1;
      }
      if (s[end] == 'H') {
        row = p[0] - 1;
        col = p[1] - 1;
      } else {
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int v = p[k];
          if ((v == 38 || v == 48) && mode == ColourMode::TrueColour) {
            const Rgb c{static_cast<std::uint8_t>(p[k + 2]), static_cast<std::uint8_t>(p[k + 3]),
                        static_cast<std::uint8_t>(p[k + 4])};
            (v == 38 ? fg : bg) = c;
            // Steps over the mode and the three levels; a level of, say, 40 would otherwise be
            // taken for a background code of its own.
            k += 4;
          } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
            fg = kPc[pcFromSgr(v)];
          } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
            bg = kPc[pcFromSgr(v - 10)];
          }
        }
      }
      i = end + 1;
      continue;
    }
    char32_t c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Strips the length marker from the lead byte before six bits are added per following byte: E2
    // 96 80 gives 2, then 0x96, then 0x2580.
    c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    const int mask = maskOf(c, symbols);
    EXPECT_GE(mask, 0) << "unknown glyph " << static_cast<unsigned>(c);
    for (int n = 0; n < art.across * art.down; ++n) {
      const int sx = col * art.across + n % art.across, sy = row * art.down + n / art.across;
      if (col < columns && row < rows)
        art.sub[static_cast<std::size_t>(sy * gw + sx)] = (mask >> n) & 1 ? fg : bg;
    }
    // The column just moves on by one and never wraps, so a new row needs a cursor sequence.
    ++col;
  }
  return art;
}

// The picture scaled to sub-cells as the art should show it: any ink in a sub-cell wins.
Rgb expectedSub(const Framebuffer& fb, const ArtScreen& art, int sx, int sy) {
  const int gw = art.columns * art.across, gh = art.rows * art.down;
  const int xa = sx * fb.width / gw, xb = (sx + 1) * fb.width / gw;
  // Each range ends where the next begins, so no pixel row is skipped or counted twice: with 18
  // sextant rows, sub-row 3 covers 16 to 20 and sub-row 4 starts at 21. The max keeps at least one
  // row where sub-cells outnumber pixels.
  const int ya = sy * fb.height / gh, yb = std::max(ya + 1, (sy + 1) * fb.height / gh);
  int count[16] = {};
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) ++count[fb.at(x, y)];
  // Entry 0 wins only if there is no ink at all. For Blocks at full size a sub-cell is 4 x 8
  // pixels, and the vertical line's 8 pixels beat 24 of background. Between inks the larger count
  // wins, and a tie goes to the lower entry.
  int best = 0;
  for (int c = 1; c < 16; ++c)
    if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
  return fb.palette[static_cast<std::size_t>(best)];
}

TEST(CharacterArt, CellsShowThePictureScaledToSubCells) {
  const Framebuffer fb = testPicture();
  for (const ArtSymbols symbols : {ArtSymbols::Blocks, ArtSymbols::Sextants, ArtSymbols::Braille})
    for (const ColourMode mode : {ColourMode::TrueColour, ColourMode::Ansi16}) {
      SCOPED_TRACE(static_cast<int>(symbols) * 10 + static_cast<int>(mode));
      const std::string out = encodeCharacterArt(fb, kExactArea, symbols, mode);
      const ArtScreen art = parseArt(out, symbols, mode, 20, 6);
      int wrong = 0;
      for (int sy = 0; sy < 6 * art.down; ++sy)
        for (int sx = 0; sx < 40; ++sx) {
          Rgb want = expectedSub(fb, art, sx, sy);
          // Braille has one colour on the background per cell: a filled block shows as dots.
          if (symbols == ArtSymbols::Braille && !(want == kPc[0])) continue;
          wrong += !(art.sub[static_cast<std::size_t>(sy * 40 + sx)] == want);
        }
      EXPECT_EQ(wrong, 0);
    }
}

TEST(CharacterArt, ScaledDownOneCellLinesStayVisible) {
  // The sub-cells are 4 x 8 pixels here; a one-pixel line still lights its row of cells.
  const Framebuffer fb = testPicture();
  // Each sub-cell covers 8 x 16 picture pixels. The line lands in sub-row 70 / 16 = 4 and its 80
  // pixels span 10 sub-cells, though it fills one pixel row in sixteen.
  const std::string out =
      encodeCharacterArt(fb, {0, 0, 10, 3, 8, 16}, ArtSymbols::Blocks, ColourMode::TrueColour);
  const ArtScreen art = parseArt(out, ArtSymbols::Blocks, ColourMode::TrueColour, 10, 3);
  int yellow = 0;
  for (const Rgb& c : art.sub) yellow += c == kPc[14];
  EXPECT_EQ(yellow, 10);  // the line at row 70 of 96 across half the picture's width
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
}

TEST(CharacterArt, MonochromeSendsGlyphsWithoutColours) {
  const std::string out =
      encodeCharacterArt(testPicture(), kExactArea, ArtSymbols::Braille, ColourMode::Mono);
  EXPECT_EQ(out.find("38;"), std::string::npos);
  // The semicolon matters: a plain reset, "\x1b[0m", is still allowed, while a reset followed by
  // colour or bold attributes is not.
  EXPECT_EQ(out.find("\x1b[0;"), std::string::npos);
  EXPECT_NE(out.find("\xe2\xa3\xbf"), std::string::npos);  // U+28FF: all eight dots
}

TEST(Png, WrittenFileReadsBackToThePicture) {
  if (!canWritePng()) GTEST_SKIP() << "built without libpng";
  const Framebuffer fb = testPicture();
  const std::string path = ::testing::TempDir() + "picture.png";
  ASSERT_TRUE(writePng(fb, path));
  EXPECT_FALSE(writePng(fb, "/nonexistent/dir/picture.png"));
#ifdef VEXA_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  // The buffer size depends on the dimensions read from the file header and on the format, so both
  // must be set before it is computed.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 160u);
  ASSERT_EQ(image.height, 96u);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i)
    ASSERT_EQ((Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), fb.palette[fb.pixels[i]]) << i;
#endif
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vexa::platform
