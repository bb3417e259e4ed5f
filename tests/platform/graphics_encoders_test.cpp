// The graphics encoders, checked by decoding what they wrote: the kitty and sixel streams are
// parsed back into pixels, the PNG file read back; and the choice of encoder for each form,
// with the margins around an image. (Character art: character_art_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics_encoders.h"
#include "platform/png_writer.h"
#include "tests/platform/art_terminal.h"
#include "tests/support/temp_tree.h"

#ifdef VEXA_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef VEXA_HAVE_PNG
#include <png.h>
#endif

namespace vexa::platform {
namespace {

using art_test::ArtTerminal;
using art_test::kExactArea;
using art_test::testPicture;

// Standard base64 alphabet only. Any other character, such as '=' padding, is skipped, so a padded
// payload decodes without special treatment and leftover bits at the end are dropped.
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
    value = (value << 6) | d;
    bits += 6;
    // At most one byte becomes complete per character. For four characters the count runs 6, 12,
    // 10, 8, so bytes come out after the second, third and fourth, leaving 4, 2 and then 0 bits.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// Only the sizes and aspects are set, never any pixels: the fit is worked out from the picture's
// dimensions, its pixel aspect and the cell size alone.
TEST(FitPicture, KeepsTheProportionsAndCentres) {
  Framebuffer vga;
  vga.width = 640;
  vga.height = 480;
  const CellArea fit = fitPicture(vga, {0, 0, 80, 25, 8, 16});
  EXPECT_EQ(fit.rows, 25);
  EXPECT_EQ(fit.columns, 67);  // 400 pixels high make 533 wide, nearest to 67 cells
  EXPECT_EQ(fit.column, 6);
  const CellArea unknown = fitPicture(vga, {0, 0, 80, 25, 0, 0});  // cells twice as tall
  EXPECT_EQ(unknown.columns, 67);
  EXPECT_EQ(unknown.cellWidth, kAssumedCellWidth);
  EXPECT_EQ(unknown.cellHeight, kAssumedCellHeight);
  // Cells of 10 x 20 have the same shape as 8 x 16: 500 pixels high make 667 wide, again 66.7
  // cells, so the column count must not change.
  EXPECT_EQ(fitPicture(vga, {0, 0, 80, 25, 10, 20}).columns, 67);
  Framebuffer cga;
  cga.width = 640;
  cga.height = 200;
  // The aspect is a ratio of pixel width to height: 640 * 4167 to 200 * 10000 is 1.333, the same
  // shape as 640 x 480 with square pixels.
  cga.xAspect = 4167;
  cga.yAspect = 10000;
  EXPECT_EQ(fitPicture(cga, {0, 0, 80, 25, 8, 16}).columns, 67);  // the same 4:3 screen
  // Here the height is the limit: 10 rows are 160 pixels, which make about 213 wide or 26.7 cells.
  // The spare columns are shared out from the area's own left edge, hence the 2 added to the
  // expected column.
  const CellArea wide = fitPicture(vga, {2, 1, 200, 10, 8, 16});
  EXPECT_EQ(wide.rows, 10);
  EXPECT_EQ(wide.column, 2 + (200 - wide.columns) / 2);
  EXPECT_EQ(wide.row, 1);
}

// The kitty stream: its escape sequences, their keys and the joined payload.
struct KittyImage {
  std::map<std::string, std::string> keys;  // of the first transmission chunk
  // Still base64, joined in stream order without the delete command's data.
  std::string payload;
  int chunks = 0;
  // Both flags start true and can only drop to false, so they also hold for a stream without any
  // image chunk. The lookups of the keys with at() are what catches that case.
  bool chunkSizesOk = true;
  bool moreFlagsOk = true;
};

// Walks the stream from one "ESC _ G ... ESC \" sequence to the next and ignores all text between
// them, such as cursor moves. Each body is split at the first semicolon into comma-separated
// key=value pairs and data.
KittyImage parseKitty(const std::string& s) {
  KittyImage image;
  std::size_t pos = 0;
  std::vector<std::string> mFlags;
  while ((pos = s.find("\x1b_G", pos)) != std::string::npos) {
    const std::size_t end = s.find("\x1b\\", pos);
    const std::string body = s.substr(pos + 3, end - pos - 3);
    pos = end + 2;
    const std::size_t semi = body.find(';');
    const std::string control = body.substr(0, semi);
    std::map<std::string, std::string> keys;
    for (std::size_t k = 0; k < control.size();) {
      std::size_t comma = control.find(',', k);
      if (comma == std::string::npos) comma = control.size();
      const std::string kv = control.substr(k, comma - k);
      keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      k = comma + 1;
    }
    // Skipped before anything is recorded; otherwise the delete would count as the first chunk and
    // its keys would be taken for the image's.
    if (keys.count("a") && keys["a"] == "d") continue;  // the delete before the image
    if (image.chunks == 0) image.keys = keys;
    const std::string data = semi == std::string::npos ? "" : body.substr(semi + 1);
    // The kitty protocol limits a chunk to 4096 bytes of base64 and wants whole groups of four,
    // which also lets the joined chunks be decoded as one text.
    image.chunkSizesOk = image.chunkSizesOk && data.size() <= 4096 && data.size() % 4 == 0;
    // A missing m key is recorded as an empty string, which matches neither "1" nor "0" below, so
    // every chunk has to state it.
    mFlags.push_back(keys["m"]);
    image.payload += data;
    ++image.chunks;
  }
  // Three chunks must carry 1, 1, 0: more to come on all but the last.
  for (std::size_t i = 0; i < mFlags.size(); ++i)
    image.moreFlagsOk = image.moreFlagsOk && mFlags[i] == (i + 1 < mFlags.size() ? "1" : "0");
  return image;
}

TEST(Kitty, StreamDecodesBackToThePicture) {
  const Framebuffer fb = testPicture();
  // The area is 320 x 192 pixels, exactly twice the 160 x 96 picture, so the fit keeps all 40
  // columns and 12 rows. Cursor addresses count from 1 with the row first, so column 3, row 2
  // becomes "3;4".
  const std::string out = encodeKitty(fb, {3, 2, 40, 12, 8, 16}, 7);
  EXPECT_EQ(out.rfind("\x1b[3;4H", 0), 0u);  // the cursor goes to the fitted area first
  EXPECT_NE(out.find(kittyDelete(7)), std::string::npos);
  const KittyImage image = parseKitty(out);
  EXPECT_EQ(image.keys.at("a"), "T");
  EXPECT_EQ(image.keys.at("f"), "24");
  EXPECT_EQ(image.keys.at("s"), "160");
  EXPECT_EQ(image.keys.at("v"), "96");
  EXPECT_EQ(image.keys.at("c"), "40");
  EXPECT_EQ(image.keys.at("r"), "12");
  EXPECT_EQ(image.keys.at("i"), "7");
  EXPECT_EQ(image.keys.at("q"), "2");
  EXPECT_TRUE(image.chunkSizesOk);
  EXPECT_TRUE(image.moreFlagsOk);
  std::string rgb = base64Decode(image.payload);
  // The o key is there only if the payload is compressed; without it the decoded bytes are already
  // the pixels.
  if (image.keys.count("o")) {
#ifdef VEXA_HAVE_ZLIB
    ASSERT_EQ(image.keys.at("o"), "z");
    std::string inflated(160 * 96 * 3, '\0');
    // In and out: uncompress takes the room available and returns the length written. Data longer
    // than the picture fails the call, and shorter data is caught by the size check after the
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
    // The cast matters where char is signed: a level of 170 would otherwise compare as -86.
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

// A small sixel interpreter: it keeps a current colour, column and six-row band, and each data
// character paints one column of that band. A stream without a sixel sequence gives an image of
// width 0.
SixelImage parseSixel(const std::string& s) {
  SixelImage image;
  std::size_t i = s.find("\x1bP");
  if (i == std::string::npos) return image;
  i = s.find('q', i) + 1;
  std::map<int, Rgb> colours;
  int colour = 0, x = 0, band = 0;
  // Reads digits at i and stops on the character after them, so callers step over each separator
  // themselves. Without digits it returns 0 and does not move.
  auto number = [&]() {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  // Bit 0 is the top row of the band. Clear bits leave what an earlier colour painted, and pixels
  // outside the declared size are dropped, so nothing is painted before the size has been read.
  auto paint = [&](int column, int bits) {
    for (int b = 0; b < 6; ++b) {
      const int y = band * 6 + b;
      if (!(bits & (1 << b)) || column >= image.width || y >= image.height) continue;
      image.pixels[static_cast<std::size_t>(y * image.width + column)] = colours[colour];
    }
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char c = s[i];
    // Raster attributes: two numbers for the pixel aspect, read and ignored, then the width and
    // height that size the image.
    if (c == '"') {
      ++i;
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
      // With parameters the number defines a colour and leaves the current one alone; without them
      // it selects the colour for the data that follows.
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
        // Rounds to the nearest level: 170 travels as 67 percent and comes back as (67 * 255 + 50)
        // / 100 = 171.
        auto level = [](int p) { return static_cast<std::uint8_t>((p * 255 + 50) / 100); };
        colours[n] = {level(r), level(g), level(b)};
      } else {
        colour = n;
      }
    } else if (c == '!') {
      ++i;
      // Run length: "!12~" paints twelve columns with all six bits set, as '~' - '?' is 63.
      const int count = number();
      const int bits = s[i++] - '?';
      for (int k = 0; k < count; ++k) paint(x++, bits);
    } else if (c == '$') {
      ++i;
      // Back to the left edge of the same band, so that another colour can be laid over it.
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
  // The declared height may be larger than the picture's; only the first 96 rows are compared.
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

TEST(Png, AFilePlantedWhereATemporaryCouldBeIsNeverWritten) {
  if (!canWritePng()) GTEST_SKIP() << "built without libpng";
  const testing::TempTree tree;
  tree.file("victim", "keep me");
  // The link holds a name that a writer might pick for its temporary file. Writing through it
  // would change "victim", so the unchanged text shows that the link was not followed.
  std::filesystem::create_symlink(tree.path() + "/victim", tree.path() + "/graph.png.tmp");
  ASSERT_TRUE(writePng(testPicture(), "graph.png"));
  EXPECT_EQ(tree.read("victim"), "keep me");
  EXPECT_TRUE(std::filesystem::is_regular_file("graph.png"));
}

TEST(Png, WrittenFileReadsBackToThePicture) {
  if (!canWritePng()) GTEST_SKIP() << "built without libpng";
  const Framebuffer fb = testPicture();
  const std::string path = ::testing::TempDir() + "picture.png";
  ASSERT_TRUE(writePng(fb, path));
  // A directory that does not exist must be reported by the return value.
  EXPECT_FALSE(writePng(fb, "/nonexistent/dir/picture.png"));
#ifdef VEXA_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The format has to be set between the two read calls: it makes libpng convert to three bytes a
  // pixel, and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 160u);
  ASSERT_EQ(image.height, 96u);
  for (std::size_t i = 0; i < fb.pixels.size(); ++i)
    ASSERT_EQ((Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), fb.palette[fb.pixels[i]]) << i;
#endif
  std::remove(path.c_str());
}

TEST(EncodeGraphics, TextIsCharacterArtInTheSymbolsOfTheTerminal) {
  struct Case {
    OutputStyle style;
    ArtSymbols symbols;
  };
  // The character set decides first: ASCII gives whole cells even on the Linux console. With
  // UTF-8, that console gets half blocks and the other modes listed get Braille.
  const Case cases[] = {
      {{ColourMode::Ansi16, Charset::Utf8}, ArtSymbols::Braille},
      {{ColourMode::TrueColour, Charset::Utf8}, ArtSymbols::Braille},
      {{ColourMode::Mono, Charset::Utf8}, ArtSymbols::Braille},
      {{ColourMode::Linux, Charset::Utf8}, ArtSymbols::HalfBlocks},
      {{ColourMode::Ansi16, Charset::Ascii}, ArtSymbols::Cells},
      {{ColourMode::Linux, Charset::Ascii}, ArtSymbols::Cells},
  };
  const Framebuffer fb = testPicture();
  const CellArea area{2, 1, 30, 10, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.symbols));
    EXPECT_EQ(artSymbolsFor(c.style), c.symbols);
    // Byte for byte the same, so the Text form adds nothing around the character art.
    EXPECT_EQ(encodeGraphics(GraphicsForm::Text, fb, area, c.style),
              encodeCharacterArt(fb, area, c.symbols, c.style.colours));
  }
}

// The cells of a terminal that an encoding wrote, and whether they are all and only the cells
// of area outside `image`, as blanks in colour bg.
void expectMargins(const ArtTerminal& t, int columns, int rows, const CellArea& area,
                   const CellArea& image, const Rgb& bg) {
  int wrong = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const bool inArea = c >= area.column && c < area.column + area.columns && r >= area.row &&
                          r < area.row + area.rows;
      const bool inImage = c >= image.column && c < image.column + image.columns &&
                           r >= image.row && r < image.row + image.rows;
      const ArtTerminal::Cell& cell = t.at(c, r);
      // A glyph of 0 marks a cell never written, so a blank sent into the image's cells or outside
      // the area counts as wrong too.
      if (inArea && !inImage)
        wrong += !(cell.glyph == U' ' && cell.bg == bg);
      else
        wrong += cell.glyph != 0;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(EncodeGraphics, KittyIsTheImageInTheBackgroundOfThePicture) {
  Framebuffer fb = testPicture();
  fb.palette[0] = {0, 0, 170};
  // Ten rows are 160 pixels high, which make 267 wide or 33.3 cells: 33 columns for the image and
  // 7 for the margins.
  const CellArea area{1, 1, 40, 10, 8, 16};  // wider than the picture: margins left and right
  const std::string out =
      encodeGraphics(GraphicsForm::Kitty, fb, area, {ColourMode::TrueColour, Charset::Utf8});
  EXPECT_NE(out.find(encodeKitty(fb, area)), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m");
  ArtTerminal t(42, 12);
  t.apply(out);
  EXPECT_GE(t.images(), 2);  // the delete of the last image, then the new one
  const CellArea image = fitPicture(fb, area);
  EXPECT_EQ(image.columns, 33);
  expectMargins(t, 42, 12, area, image, fb.palette[0]);
  EXPECT_EQ(clearGraphics(GraphicsForm::Kitty), kittyDelete());
  EXPECT_EQ(clearGraphics(GraphicsForm::Text), "");
  EXPECT_EQ(clearGraphics(GraphicsForm::Sixel), "");
}

TEST(EncodeGraphics, SixelLeavesTheLastRowFree) {
  const Framebuffer fb = testPicture();
  const CellArea area{0, 0, 20, 7, 8, 16};  // one row more than the picture needs
  const std::string out =
      encodeGraphics(GraphicsForm::Sixel, fb, area, {ColourMode::Ansi16, Charset::Utf8});
  if (!canEncode(GraphicsForm::Sixel)) {
    EXPECT_EQ(out, "");  // the device shows the Text form instead
    GTEST_SKIP() << "built without libchafa";
  }
  CellArea room = area;
  // The picture needs 20 x 6 cells. Finding the bytes of a six-row encoding shows that the image
  // was laid out as if the bottom row were not there, while the margins below still have to fill
  // that row.
  room.rows = 6;
  EXPECT_NE(out.find(encodeSixel(fb, room)), std::string::npos);
  ArtTerminal t(20, 7);
  t.apply(out);
  EXPECT_EQ(t.images(), 1);
  expectMargins(t, 20, 7, area, kExactArea, fb.palette[0]);  // the image in rows 0..5
}

TEST(EncodeGraphics, PixelFormsOfAPictureWithoutPixelsAreEmpty) {
  Framebuffer cut = testPicture();
  // The size still says 160 x 96 but only 10 pixels remain, so an encoder that trusted the size
  // would read past the end.
  cut.pixels.resize(10);
  for (const Framebuffer& fb : {Framebuffer{}, cut}) {
    EXPECT_EQ(encodeGraphics(GraphicsForm::Kitty, fb, kExactArea, {}), "");
    // In a build without sixel support this is empty for any picture, so the check tells something
    // only where the encoder exists.
    EXPECT_EQ(encodeGraphics(GraphicsForm::Sixel, fb, kExactArea, {}), "");
  }
}

}  // namespace
}  // namespace vexa::platform
