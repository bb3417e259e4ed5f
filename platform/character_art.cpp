// Character art: the picture in text cells of up to two colours each, drawn with block,
// sextant, braille or half-block glyphs, or one coloured blank a cell. The framebuffer has at
// most 16 colours, so colours are chosen by palette index counts; sub-cells keep any ink, so
// that one-pixel lines stay visible.
#include <algorithm>
#include <array>
#include <vector>

#include "core/index.h"
#include "platform/graphics_encoders.h"
#include "platform/pc_colours.h"
#include "platform/utf8.h"

namespace vexa::platform {
namespace {

using core::index;

struct SubGrid {
  int across;  // sub-cells per cell, horizontally
  int down;    //   and vertically
};

SubGrid gridOf(ArtSymbols symbols) {
  switch (symbols) {
    case ArtSymbols::Blocks: return {2, 2};
    case ArtSymbols::Sextants: return {2, 3};
    case ArtSymbols::Braille: return {2, 4};
    case ArtSymbols::HalfBlocks: return {1, 2};
    case ArtSymbols::Cells: return {1, 1};
  }
  return {1, 1};
}

// Masks of sub-cells count row by row from the top left: bit row * across + column.

// Quadrant glyphs by mask: top left 1, top right 2, bottom left 4, bottom right 8.
constexpr std::array<char32_t, 16> kQuadrants = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};

// Half blocks by mask: top 1, bottom 2 (all three are in the Linux console's font).
constexpr std::array<char32_t, 4> kHalves = {U' ', U'\u2580', U'\u2584', U'\u2588'};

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

// Braille dot of each sub-cell: the left column top to bottom is bits 0, 1, 2, 6; the right
// 3, 4, 5, 7.
constexpr std::array<int, 8> kBrailleBit = {0, 3, 1, 4, 2, 5, 6, 7};

char32_t braille(int mask) {
  int dots = 0;
  for (int i = 0; i < 8; ++i)
    if (mask & (1 << i)) dots |= 1 << kBrailleBit[index(i)];
  return dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
}

char32_t glyphOf(ArtSymbols symbols, int mask, bool mono) {
  switch (symbols) {
    case ArtSymbols::Blocks: return kQuadrants[index(mask)];
    case ArtSymbols::Sextants: return sextant(mask);
    case ArtSymbols::Braille: return braille(mask);
    case ArtSymbols::HalfBlocks: return kHalves[index(mask)];
    case ArtSymbols::Cells: return mask != 0 && mono ? U'#' : U' ';
  }
  return U' ';
}

// How far each palette entry stands from the background (entry 0): on a tie of counts the
// colour that stands out more wins.
std::array<int, 16> standingOut(const Framebuffer& picture) {
  std::array<int, 16> d{};
  for (std::size_t c = 0; c < 16; ++c) d[c] = rgbDistance(picture.palette[c], picture.palette[0]);
  return d;
}

// The commonest ink (a colour other than the background) by count, leaving out `except`; on a
// tie the one that stands out more, then the lowest. -1 when no ink is counted.
int commonestInk(const std::array<int, 16>& count, const std::array<int, 16>& standsOut,
                 int except = -1) {
  int best = -1;
  for (int c = 1; c < 16; ++c) {
    const auto ic = index(c);
    if (c == except || count[ic] == 0) continue;
    if (best < 0) {
      best = c;
      continue;
    }
    const auto ib = index(best);
    if (count[ic] > count[ib] || (count[ic] == count[ib] && standsOut[ic] > standsOut[ib]))
      best = c;
  }
  return best;
}

// The colour of every sub-cell of a gw x gh grid over the picture: the commonest colour other
// than the background among its pixels, else the background (0).
std::vector<std::uint8_t> sampleSubcells(const Framebuffer& picture, int gw, int gh,
                                         const std::array<int, 16>& standsOut) {
  std::vector<std::uint8_t> out(index(gw) * index(gh), 0);
  std::vector<int> x0(index(gw) + 1);
  for (int i = 0; i <= gw; ++i)
    x0[index(i)] = static_cast<int>(static_cast<long long>(i) * picture.width / gw);
  for (int sy = 0; sy < gh; ++sy) {
    const int ya = static_cast<int>(static_cast<long long>(sy) * picture.height / gh);
    const int yb =
        std::max(ya + 1, static_cast<int>(static_cast<long long>(sy + 1) * picture.height / gh));
    for (int sx = 0; sx < gw; ++sx) {
      const int xa = x0[index(sx)];
      const int xb = std::max(xa + 1, x0[index(sx) + 1]);
      std::array<int, 16> count{};
      for (int y = ya; y < yb && y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + index(y) * index(picture.width);
        for (int x = xa; x < xb && x < picture.width; ++x) ++count[row[x] & 15];
      }
      const int ink = commonestInk(count, standsOut);
      out[index(sy) * index(gw) + index(sx)] = static_cast<std::uint8_t>(ink < 0 ? 0 : ink);
    }
  }
  return out;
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
  return rgbDistance(c, {gv, gv, gv}) < rgbDistance(c, cube) ? 232 + grey : 16 + 36 * r + 6 * g + b;
}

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
      return std::to_string(base + kAnsiIndex[pc & 7]);
    }
    case ColourMode::Linux: {  // bright only as a bold foreground
      const int pc = nearestPcColour(rgb);
      if (background) return std::to_string(40 + kAnsiIndex[pc & 7]);
      return std::string((pc & 8) ? "1;" : "") + std::to_string(30 + kAnsiIndex[pc & 7]);
    }
    case ColourMode::Mono: return {};
  }
  return {};
}

struct ArtCell {
  int mask = 0;  // the sub-cells in the foreground colour
  int fg = 0;    // palette indices
  int bg = 0;
};

// The glyph mask and two colours of one cell from its n sub-cell colours. `oneInk`: the
// symbols (braille) or the terminal (monochrome) show one colour on the background.
ArtCell makeCell(const std::uint8_t* sub, int n, bool oneInk, const Framebuffer& picture,
                 const std::array<int, 16>& standsOut) {
  std::array<int, 16> count{};
  for (int i = 0; i < n; ++i) ++count[sub[i]];
  const int ink = commonestInk(count, standsOut);
  ArtCell cell;
  if (ink < 0) return cell;  // the background alone
  cell.fg = ink;
  if (oneInk || count[0] > 0) {  // every ink sub-cell in the commonest ink
    for (int i = 0; i < n; ++i)
      if (sub[i] != 0) cell.mask |= 1 << i;
    return cell;
  }
  // Inks alone: the commonest is the background, the next the foreground, a third colour
  // goes to the nearer of the two.
  const int next = commonestInk(count, standsOut, ink);
  if (next < 0) {
    cell.mask = (1 << n) - 1;
    return cell;
  }
  cell.bg = ink;
  cell.fg = next;
  const Rgb& fgRgb = picture.palette[index(cell.fg)];
  const Rgb& bgRgb = picture.palette[index(cell.bg)];
  for (int i = 0; i < n; ++i) {
    const int c = sub[i];
    const Rgb& rgb = picture.palette[index(c)];
    if (c == cell.fg || (c != cell.bg && rgbDistance(rgb, fgRgb) <= rgbDistance(rgb, bgRgb)))
      cell.mask |= 1 << i;
  }
  return cell;
}

bool brightOnLinux(const Framebuffer& picture, int colour, ColourMode mode) {
  return mode == ColourMode::Linux && nearestPcColour(picture.palette[index(colour)]) >= 8;
}

// Keeps the SGR in force and sends a new one only where the colours a cell needs differ.
struct ColourState {
  const Framebuffer& picture;
  ColourMode mode;
  std::string& out;
  int fg = -1;
  int bg = -1;

  // A glyph in fg on bg; a blank needs only its background.
  void set(int wantFg, int wantBg, bool blank) {
    if (mode == ColourMode::Mono) return;
    if (blank && wantBg == bg && fg >= 0) return;
    if (blank) wantFg = fg >= 0 ? fg : wantBg;
    if (wantFg == fg && wantBg == bg) return;
    out += "\x1b[0;" + colourParameters(picture.palette[index(wantFg)], mode, false) + ";" +
           colourParameters(picture.palette[index(wantBg)], mode, true) + "m";
    fg = wantFg;
    bg = wantBg;
  }
};

}  // namespace

std::string encodeCharacterArt(const Framebuffer& picture, const CellArea& area, ArtSymbols symbols,
                               ColourMode mode) {
  if (area.columns <= 0 || area.rows <= 0) return {};
  const bool pixels = hasPixels(picture);
  const CellArea fit = pixels ? fitPicture(picture, area) : CellArea{area.column, area.row, 0, 0};
  const SubGrid grid = gridOf(symbols);
  const int gw = fit.columns * grid.across, gh = fit.rows * grid.down;
  const std::array<int, 16> standsOut = standingOut(picture);
  const std::vector<std::uint8_t> sub =
      pixels ? sampleSubcells(picture, gw, gh, standsOut) : std::vector<std::uint8_t>();
  const bool mono = mode == ColourMode::Mono;
  const bool oneInk = symbols == ArtSymbols::Braille || mono;
  const int full = (1 << (grid.across * grid.down)) - 1;

  std::string out = "\x1b[0m";
  ColourState colours{picture, mode, out};
  std::array<std::uint8_t, 8> cellSub{};
  for (int r = 0; r < area.rows; ++r) {
    out += moveCursorTo(area.column, area.row + r);
    for (int c = 0; c < area.columns; ++c) {
      const int fc = area.column + c - fit.column, fr = area.row + r - fit.row;
      ArtCell cell;  // outside the picture: its background
      if (fc >= 0 && fr >= 0 && fc < fit.columns && fr < fit.rows) {
        int n = 0;
        for (int dy = 0; dy < grid.down; ++dy)
          for (int dx = 0; dx < grid.across; ++dx)
            cellSub[index(n++)] =
                sub[index(fr * grid.down + dy) * index(gw) + index(fc * grid.across + dx)];
        cell = makeCell(cellSub.data(), n, oneInk, picture, standsOut);
      }
      if (!mono && symbols != ArtSymbols::Braille) {
        // The Linux console has bright colours only in the foreground.
        if (brightOnLinux(picture, cell.bg, mode) &&
            (cell.mask == 0 || !brightOnLinux(picture, cell.fg, mode))) {
          std::swap(cell.fg, cell.bg);
          cell.mask ^= full;
        }
        // A cell all in one colour is a blank in it: no gaps between cells in any font.
        if (cell.mask == full &&
            (symbols == ArtSymbols::Cells || !brightOnLinux(picture, cell.fg, mode)))
          cell = {0, cell.fg, cell.fg};
      }
      const char32_t glyph = glyphOf(symbols, cell.mask, mono);
      colours.set(cell.fg, cell.bg, glyph == U' ');
      out += encodeUtf8(glyph).view();
    }
  }
  out += "\x1b[0m";
  return out;
}

std::string paintMargins(const Framebuffer& picture, const CellArea& area, const CellArea& keep,
                         ColourMode mode) {
  std::string out = "\x1b[0m";
  ColourState colours{picture, mode, out};
  for (int r = area.row; r < area.row + area.rows; ++r) {
    const bool kept = r >= keep.row && r < keep.row + keep.rows;
    auto blanks = [&](int from, int to) {
      if (from >= to) return;
      colours.set(0, 0, true);
      out += moveCursorTo(from, r);
      out.append(index(to - from), ' ');
    };
    const int left = std::clamp(keep.column, area.column, area.column + area.columns);
    const int right =
        std::clamp(keep.column + keep.columns, area.column, area.column + area.columns);
    if (!kept || left >= right) {
      blanks(area.column, area.column + area.columns);
    } else {
      blanks(area.column, left);
      blanks(right, area.column + area.columns);
    }
  }
  return out;
}

}  // namespace vexa::platform
