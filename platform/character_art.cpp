// Character art: the picture in text cells of up to two colours each, drawn with block,
// sextant or braille glyphs. The framebuffer has at most 16 colours, so colours are chosen by
// palette index counts; sub-cells keep any ink, so that one-pixel lines stay visible.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/graphics_encoders.h"

namespace vexa::platform {
namespace {

struct SubGrid {
  int across;  // sub-cells per cell, horizontally
  int down;    //   and vertically
};

SubGrid gridOf(ArtSymbols symbols) {
  switch (symbols) {
    case ArtSymbols::Blocks: return {2, 2};
    case ArtSymbols::Sextants: return {2, 3};
    case ArtSymbols::Braille: return {2, 4};
  }
  return {2, 2};
}

// Quadrant glyphs by mask: top left 1, top right 2, bottom left 4, bottom right 8.
constexpr std::array<char32_t, 16> kQuadrants = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// Sextant glyphs by mask, row by row: top left 1, top right 2, middle 4 and 8, bottom 16 and 32.
// The four masks that are older block characters have no sextant of their own.
char32_t sextant(int mask) {
  if (mask == 0) return U' ';
  if (mask == 63) return U'\u2588';
  if (mask == 21) return U'\u258C';
  if (mask == 42) return U'\u2590';
  const int skipped = mask < 21 ? 1 : (mask < 42 ? 2 : 3);
  return static_cast<char32_t>(0x1FB00 + mask - skipped);
}

// Braille dots by sub-cell: the left column top to bottom is bits 0, 1, 2, 6; the right 3, 4, 5, 7.
constexpr std::array<int, 8> kBrailleBit = {0, 3, 1, 4, 2, 5, 6, 7};  // sub-cell row * 2 + column

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The colour of every sub-cell of a gw x gh grid over the picture: the commonest colour other
// than the background among its pixels, else the background (0).
std::vector<std::uint8_t> sampleSubcells(const Framebuffer& picture, int gw, int gh) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
  std::vector<int> x0(static_cast<std::size_t>(gw) + 1);
  for (int i = 0; i <= gw; ++i)
    x0[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<long long>(i) * picture.width / gw);
  for (int sy = 0; sy < gh; ++sy) {
    const int ya = static_cast<int>(static_cast<long long>(sy) * picture.height / gh);
    const int yb =
        std::max(ya + 1, static_cast<int>(static_cast<long long>(sy + 1) * picture.height / gh));
    for (int sx = 0; sx < gw; ++sx) {
      const int xa = x0[static_cast<std::size_t>(sx)];
      const int xb = std::max(xa + 1, x0[static_cast<std::size_t>(sx) + 1]);
      std::array<int, 16> count{};
      for (int y = ya; y < yb && y < picture.height; ++y) {
        const std::uint8_t* row =
            picture.pixels.data() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
        for (int x = xa; x < xb && x < picture.width; ++x) ++count[row[x] & 15];
      }
      int best = 0;
      for (int c = 1; c < 16; ++c)
        if (count[static_cast<std::size_t>(c)] > 0 &&
            (best == 0 ||
             count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(best)]))
          best = c;
      out[static_cast<std::size_t>(sy) * static_cast<std::size_t>(gw) +
          static_cast<std::size_t>(sx)] = static_cast<std::uint8_t>(best);
    }
  }
  return out;
}

int distance(const Rgb& a, const Rgb& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<Rgb, 16> kPcColours = {{{0, 0, 0},
                                             {0, 0, 170},
                                             {0, 170, 0},
                                             {0, 170, 170},
                                             {170, 0, 0},
                                             {170, 0, 170},
                                             {170, 85, 0},
                                             {170, 170, 170},
                                             {85, 85, 85},
                                             {85, 85, 255},
                                             {85, 255, 85},
                                             {85, 255, 255},
                                             {255, 85, 85},
                                             {255, 85, 255},
                                             {255, 255, 85},
                                             {255, 255, 255}}};

int nearestPcColour(const Rgb& c) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (distance(c, kPcColours[static_cast<std::size_t>(i)]) <
        distance(c, kPcColours[static_cast<std::size_t>(best)]))
      best = i;
  return best;
}

// The nearest colour of the 256-colour palette's cube and grey ramp (16..255).
int nearest256(const Rgb& c) {
  static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
  auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
    return best;
  };
  const int r = level(c.r), g = level(c.g), b = level(c.b);
  const Rgb cube{static_cast<std::uint8_t>(kLevels[r]), static_cast<std::uint8_t>(kLevels[g]),
                 static_cast<std::uint8_t>(kLevels[b])};
  const int grey = std::clamp(((c.r + c.g + c.b) / 3 - 8 + 5) / 10, 0, 23);
  const auto gv = static_cast<std::uint8_t>(8 + 10 * grey);
  return distance(c, {gv, gv, gv}) < distance(c, cube) ? 232 + grey : 16 + 36 * r + 6 * g + b;
}

// ANSI colour number (0..7) and brightness of a PC colour.
int ansiOf(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The SGR parameters for colour rgb as a foreground (base 30) or background (base 40).
std::string colourParameters(const Rgb& rgb, ColourMode mode, bool background) {
  switch (mode) {
    case ColourMode::TrueColour:
      return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb.r) + ";" +
             std::to_string(rgb.g) + ";" + std::to_string(rgb.b);
    case ColourMode::Ansi256:
      return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest256(rgb));
    case ColourMode::Ansi16: {
      const int pc = nearestPcColour(rgb);
      const int base = (background ? 40 : 30) + ((pc & 8) ? 60 : 0);
      return std::to_string(base + ansiOf(pc));
    }
    case ColourMode::Linux: {
      const int pc = nearestPcColour(rgb);
      if (background) return std::to_string(40 + ansiOf(pc));
      return std::string((pc & 8) ? "1;" : "") + std::to_string(30 + ansiOf(pc));
    }
    case ColourMode::Mono: return {};
  }
  return {};
}

struct ArtCell {
  char32_t glyph = U' ';
  int fg = 0;  // palette indices
  int bg = 0;
};

// The glyph and two colours of one cell from its sub-cell colours (row by row).
ArtCell makeCell(const std::uint8_t* sub, int n, ArtSymbols symbols, const Framebuffer& picture,
                 bool mono) {
  std::array<int, 16> count{};
  for (int i = 0; i < n; ++i) ++count[sub[i]];
  ArtCell cell;
  int first = -1, second = -1;  // the commonest colours, ink (non-zero) first on ties
  for (int c = 15; c >= 0; --c) {
    if (count[static_cast<std::size_t>(c)] == 0) continue;
    if (first < 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(first)]) {
      second = first;
      first = c;
    } else if (second < 0 ||
               count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(second)]) {
      second = c;
    }
  }
  if (symbols == ArtSymbols::Braille || mono) {
    // One colour on the background: the commonest ink.
    cell.bg = 0;
    cell.fg = first != 0 ? first : (second >= 0 ? second : 0);
  } else if (second < 0) {
    cell.fg = first;
    cell.bg = 0;
  } else if (first == 0 || second == 0) {
    cell.fg = first == 0 ? second : first;
    cell.bg = 0;
  } else {
    cell.fg = second;
    cell.bg = first;
  }
  int mask = 0;
  for (int i = 0; i < n; ++i) {
    const int c = sub[i];
    bool ink;
    if (symbols == ArtSymbols::Braille || mono) {
      ink = c != 0;
    } else if (c == cell.fg || c == cell.bg) {
      ink = c == cell.fg && cell.fg != cell.bg;
    } else {  // a third colour goes to the nearer of the two
      const Rgb& rgb = picture.palette[static_cast<std::size_t>(c)];
      ink = distance(rgb, picture.palette[static_cast<std::size_t>(cell.fg)]) <=
            distance(rgb, picture.palette[static_cast<std::size_t>(cell.bg)]);
    }
    if (!ink) continue;
    mask |= symbols == ArtSymbols::Braille ? 1 << kBrailleBit[static_cast<std::size_t>(i)] : 1 << i;
  }
  if (cell.fg == 0 && symbols != ArtSymbols::Braille && !mono) mask = 0;  // background only
  switch (symbols) {
    case ArtSymbols::Blocks: cell.glyph = kQuadrants[static_cast<std::size_t>(mask)]; break;
    case ArtSymbols::Sextants: cell.glyph = sextant(mask); break;
    case ArtSymbols::Braille:
      cell.glyph = mask == 0 ? U' ' : static_cast<char32_t>(0x2800 + mask);
      break;
  }
  return cell;
}

}  // namespace

std::string encodeCharacterArt(const Framebuffer& picture, const CellArea& area, ArtSymbols symbols,
                               ColourMode mode) {
  if (picture.width <= 0 || picture.height <= 0 || area.columns <= 0 || area.rows <= 0) return {};
  const CellArea fit = fitPicture(picture, area);
  const SubGrid grid = gridOf(symbols);
  const int gw = fit.columns * grid.across, gh = fit.rows * grid.down;
  const std::vector<std::uint8_t> sub = sampleSubcells(picture, gw, gh);
  const bool mono = mode == ColourMode::Mono;

  std::string out = "\x1b[0m";
  int shownFg = -1, shownBg = -1;
  auto setColours = [&](int fg, int bg) {
    if (mono || (fg == shownFg && bg == shownBg)) return;
    out += "\x1b[0;" +
           colourParameters(picture.palette[static_cast<std::size_t>(fg)], mode, false) + ";" +
           colourParameters(picture.palette[static_cast<std::size_t>(bg)], mode, true) + "m";
    shownFg = fg;
    shownBg = bg;
  };
  std::array<std::uint8_t, 8> cellSub{};
  for (int r = 0; r < area.rows; ++r) {
    out += "\x1b[" + std::to_string(area.row + r + 1) + ";" + std::to_string(area.column + 1) + "H";
    for (int c = 0; c < area.columns; ++c) {
      const int fc = area.column + c - fit.column, fr = area.row + r - fit.row;
      if (fc < 0 || fr < 0 || fc >= fit.columns || fr >= fit.rows) {
        setColours(shownFg < 0 ? 0 : shownFg, 0);
        out += ' ';
        continue;
      }
      int n = 0;
      for (int dy = 0; dy < grid.down; ++dy)
        for (int dx = 0; dx < grid.across; ++dx)
          cellSub[static_cast<std::size_t>(n++)] =
              sub[static_cast<std::size_t>(fr * grid.down + dy) * static_cast<std::size_t>(gw) +
                  static_cast<std::size_t>(fc * grid.across + dx)];
      const ArtCell cell = makeCell(cellSub.data(), n, symbols, picture, mono);
      setColours(cell.fg, cell.bg);
      appendUtf8(out, cell.glyph);
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace vexa::platform
