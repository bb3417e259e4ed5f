// A terminal for the encoder tests: it reads back what the encoders send (cursor moves, SGR
// colours in every colour mode, UTF-8 glyphs, kitty and sixel images, which it skips) into
// cells, and turns a cell's glyph and colours back into the sub-cells of each symbol set.
// Anything a terminal would not take as drawing (a control byte, a glyph outside the
// terminal, an unknown sequence) fails the test. Also the small picture the tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics_encoders.h"
#include "platform/pc_colours.h"

namespace vexa::platform::art_test {

// What the terminal shows where no colour was sent.
constexpr Rgb kDefaultFg{255, 255, 255};
constexpr Rgb kDefaultBg{0, 0, 0};

class ArtTerminal {
 public:
  struct Cell {
    char32_t glyph = 0;  // 0: never written
    Rgb fg = kDefaultFg;
    Rgb bg = kDefaultBg;
  };

  ArtTerminal(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  int images() const { return images_; }
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }

  // Takes the bytes as a terminal would.
  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i);
        continue;
      }
      if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "control byte " << int(b) << " at " << i;
        return;
      }
      const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t c = b & (extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F);
      for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < bytes.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3F);
      i += static_cast<std::size_t>(extra) + 1;
      if (column_ < 0 || column_ >= columns_ || row_ < 0 || row_ >= rows_) {
        ADD_FAILURE() << "glyph outside the terminal at column " << column_ << ", row " << row_;
        return;
      }
      cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {c, foreground(), bg_};
      ++column_;
    }
  }

  // The sub-cells across x down of one cell that a glyph of `symbols` shows, by mask (row by
  // row from the top left); -1 for a glyph that is not one of the set.
  static int maskOf(char32_t c, ArtSymbols symbols) {
    if (c == U' ') return 0;
    switch (symbols) {
      case ArtSymbols::Braille: {
        if (c < 0x2800 || c > 0x28FF) return -1;
        static constexpr int kBit[8] = {0, 3, 1, 4, 2, 5, 6, 7};
        int mask = 0;
        for (int i = 0; i < 8; ++i)
          if ((c - 0x2800) & (1u << kBit[i])) mask |= 1 << i;
        return mask;
      }
      case ArtSymbols::Blocks: {
        static constexpr char32_t kQuads[16] = {U' ',   0x2598, 0x259D, 0x2580, 0x2596, 0x258C,
                                                0x259E, 0x259B, 0x2597, 0x259A, 0x2590, 0x259C,
                                                0x2584, 0x2599, 0x259F, 0x2588};
        for (int m = 0; m < 16; ++m)
          if (kQuads[m] == c) return m;
        return -1;
      }
      case ArtSymbols::Sextants: {
        if (c == 0x2588) return 63;
        if (c == 0x258C) return 21;
        if (c == 0x2590) return 42;
        if (c < 0x1FB00 || c > 0x1FB3B) return -1;
        const int v = static_cast<int>(c - 0x1FB00) + 1;
        return v <= 20 ? v : (v <= 40 ? v + 1 : v + 2);
      }
      case ArtSymbols::HalfBlocks: return c == 0x2580 ? 1 : c == 0x2584 ? 2 : c == 0x2588 ? 3 : -1;
      case ArtSymbols::Cells: return c == U'#' ? 1 : -1;
    }
    return -1;
  }

  static int across(ArtSymbols symbols) {
    return symbols == ArtSymbols::HalfBlocks || symbols == ArtSymbols::Cells ? 1 : 2;
  }
  static int down(ArtSymbols symbols) {
    switch (symbols) {
      case ArtSymbols::Blocks: return 2;
      case ArtSymbols::Sextants: return 3;
      case ArtSymbols::Braille: return 4;
      case ArtSymbols::HalfBlocks: return 2;
      case ArtSymbols::Cells: return 1;
    }
    return 1;
  }

  // The colour shown at sub-cell (x, y) of the grid of `symbols` laid over the terminal.
  Rgb subCell(int x, int y, ArtSymbols symbols) const {
    const int a = across(symbols), d = down(symbols);
    const Cell& cell = at(x / a, y / d);
    const int mask = maskOf(cell.glyph, symbols);
    EXPECT_GE(mask, 0) << "not a glyph of the set: " << static_cast<unsigned>(cell.glyph)
                       << " at cell " << x / a << "," << y / d;
    return (mask >> ((y % d) * a + x % a)) & 1 ? cell.fg : cell.bg;
  }

 private:
  // One escape sequence from bytes[i]; returns the index after it.
  std::size_t escape(const std::string& bytes, std::size_t i) {
    const char kind = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
    if (kind == '_' || kind == 'P') {  // an image: kitty graphics (APC) or sixel (DCS)
      const std::size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string::npos) {
        ADD_FAILURE() << "unterminated image string";
        return bytes.size();
      }
      ++images_;
      return end + 2;
    }
    if (kind != '[') {
      ADD_FAILURE() << "unexpected escape " << kind;
      return bytes.size();
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end >= bytes.size()) {
      ADD_FAILURE() << "unterminated sequence";
      return bytes.size();
    }
    const std::vector<int> p = numbers(bytes.substr(i + 2, end - i - 2));
    if (bytes[end] == 'H') {
      row_ = (p.empty() ? 1 : p[0]) - 1;
      column_ = (p.size() < 2 ? 1 : p[1]) - 1;
    } else if (bytes[end] == 'm') {
      sgr(p);
    } else {
      ADD_FAILURE() << "unexpected sequence ending in " << bytes[end];
    }
    return end + 1;
  }

  static std::vector<int> numbers(const std::string& params) {
    std::vector<int> p;
    for (std::size_t k = 0; k <= params.size();) {
      std::size_t semi = params.find(';', k);
      if (semi == std::string::npos) semi = params.size();
      p.push_back(semi > k ? std::stoi(params.substr(k, semi - k)) : 0);
      k = semi + 1;
    }
    return p;
  }

  static Rgb colour256(int n) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    if (n >= 232) {
      const auto v = static_cast<std::uint8_t>(8 + 10 * (n - 232));
      return {v, v, v};
    }
    EXPECT_GE(n, 16) << "a colour of the user's own palette";
    n -= 16;
    return {static_cast<std::uint8_t>(kLevels[n / 36]),
            static_cast<std::uint8_t>(kLevels[n / 6 % 6]),
            static_cast<std::uint8_t>(kLevels[n % 6])};
  }

  static int pcOfAnsi(int ansi) {
    for (int pc = 0; pc < 8; ++pc)
      if (kAnsiIndex[pc] == ansi) return pc;
    return 0;
  }

  void sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int v = p[k];
      if (v == 0) {
        bold_ = false;
        fgAnsi_ = -1;
        fg_ = kDefaultFg;
        bg_ = kDefaultBg;
      } else if (v == 1) {
        bold_ = true;  // bright, with a colour of 30..37 (the Linux console)
      } else if (v >= 30 && v <= 37) {
        fgAnsi_ = pcOfAnsi(v - 30);
      } else if (v >= 90 && v <= 97) {
        fgAnsi_ = -1;
        fg_ = kVgaRgb[static_cast<std::size_t>(pcOfAnsi(v - 90) + 8)];
      } else if (v >= 40 && v <= 47) {
        bg_ = kVgaRgb[static_cast<std::size_t>(pcOfAnsi(v - 40))];
      } else if (v >= 100 && v <= 107) {
        bg_ = kVgaRgb[static_cast<std::size_t>(pcOfAnsi(v - 100) + 8)];
      } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? fg_ : bg_) = colour256(p[k + 2]);
        if (v == 38) fgAnsi_ = -1;
        k += 2;
      } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (v == 38 ? fg_ : bg_) = {static_cast<std::uint8_t>(p[k + 2]),
                                 static_cast<std::uint8_t>(p[k + 3]),
                                 static_cast<std::uint8_t>(p[k + 4])};
        if (v == 38) fgAnsi_ = -1;
        k += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;
      }
    }
  }

  Rgb foreground() const {
    if (fgAnsi_ < 0) return fg_;
    return kVgaRgb[static_cast<std::size_t>(fgAnsi_ + (bold_ ? 8 : 0))];
  }

  int columns_, rows_;
  std::vector<Cell> cells_;
  int column_ = -1, row_ = -1;
  bool bold_ = false;
  int fgAnsi_ = -1;  // a foreground of 30..37, bright when bold; -1: fg_
  Rgb fg_ = kDefaultFg;
  Rgb bg_ = kDefaultBg;
  int images_ = 0;
};

// A picture of width x height pixels in colour 0 with the VGA palette.
inline Framebuffer vgaPicture(int width, int height) {
  Framebuffer fb;
  fb.width = width;
  fb.height = height;
  fb.pixels.assign(static_cast<std::size_t>(width * height), 0);
  fb.palette = kVgaRgb;
  return fb;
}

inline void setPixel(Framebuffer& fb, int x, int y, int colour) {
  fb.pixels[static_cast<std::size_t>(y * fb.width + x)] = static_cast<std::uint8_t>(colour);
}

// 160 x 96 pixels, 20 x 6 cells of 8 x 16: two filled blocks on the cell grid and two
// one-pixel lines on the background, so that no cell holds more than two colours.
inline Framebuffer testPicture() {
  Framebuffer fb = vgaPicture(160, 96);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) setPixel(fb, x, y, 1);
  for (int y = 48; y < 96; ++y)
    for (int x = 80; x < 160; ++x) setPixel(fb, x, y, 4);
  for (int x = 0; x < 80; ++x) setPixel(fb, x, 70, 14);
  for (int y = 0; y < 40; ++y) setPixel(fb, 120, y, 10);
  return fb;
}

constexpr CellArea kExactArea{0, 0, 20, 6, 8, 16};  // testPicture's own size: no scaling

}  // namespace vexa::platform::art_test
