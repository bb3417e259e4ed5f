// Character art from a framebuffer: scaling down with ink kept, two colours a cell, SGR only
// where the colours change.
#include "platform/text_art.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc_colours.h"

namespace vexa::platform {

namespace {

// The quadrant blocks by mask (top left 1, top right 2, bottom left 4, bottom right 8).
constexpr const char* QUADRANTS[16] = {
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588",
};
// The half blocks by mask (top 1, bottom 2), which the Linux console's font has too.
constexpr const char* HALVES[4] = {" ", "\u2580", "\u2584", "\u2588"};

constexpr double UNKNOWN_CELL_ASPECT = 2.0;  // height / width of a cell in most fonts

double cellAspect(const CellArea& area) {
  if (area.cellWidth > 0 && area.cellHeight > 0) {
    return static_cast<double>(area.cellHeight) / area.cellWidth;
  }
  return UNKNOWN_CELL_ASPECT;
}

void appendNumber(std::string& s, int n) { s += std::to_string(n); }

long distance(Rgb a, Rgb b);

// The PC colour nearest to an RGB value (for terminals that show only those).
int nearestPcColour(Rgb c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb vga{static_cast<std::uint8_t>(VGA_RGB[i] >> 16),
                  static_cast<std::uint8_t>(VGA_RGB[i] >> 8),
                  static_cast<std::uint8_t>(VGA_RGB[i])};
    const long d = distance(c, vga);
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// SGR parameters for palette entry `index` as foreground (layer 38) or background (48).
void appendColour(std::string& s, const Framebuffer& picture, int index, bool background,
                  ColourMode mode) {
  const Rgb rgb = picture.palette[static_cast<std::size_t>(index)];
  const int pc = nearestPcColour(rgb);
  const int ansi = ANSI_INDEX[pc & 7];
  s += ';';
  switch (mode) {
    case ColourMode::Mono: s.pop_back(); break;
    case ColourMode::Linux:
      if (background) {
        appendNumber(s, 40 + ansi);
      } else {
        if (pc >= 8) s += "1;";
        appendNumber(s, 30 + ansi);
      }
      break;
    case ColourMode::Ansi16:
      appendNumber(s, (background ? 40 : 30) + ansi + (pc >= 8 ? 60 : 0));
      break;
    case ColourMode::Ansi256:
      s += background ? "48;5;" : "38;5;";
      appendNumber(s, XTERM256_INDEX[pc]);
      break;
    case ColourMode::TrueColour:
      s += background ? "48;2;" : "38;2;";
      appendNumber(s, rgb.r);
      s += ';';
      appendNumber(s, rgb.g);
      s += ';';
      appendNumber(s, rgb.b);
      break;
  }
}

// The colour of the part [x0, x1) x [y0, y1) of the picture: the most frequent colour other
// than the background (0), or the background when there is no other.
int inkOf(const Framebuffer& picture, int x0, int x1, int y0, int y1) {
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = picture.pixels.data() +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    for (int x = x0; x < x1; ++x) ++count[row[x] & 15];
  }
  int best = 0;
  for (int c = 1; c < 16; ++c) {
    if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
  }
  return best;
}

// One cell of the art: a glyph over a background.
struct ArtCell {
  int mask = 0;  // sub-pixels in the foreground colour
  int fg = 0;
  int bg = 0;
};

long distance(Rgb a, Rgb b) {
  const long dr = static_cast<long>(a.r) - b.r;
  const long dg = static_cast<long>(a.g) - b.g;
  const long db = static_cast<long>(a.b) - b.b;
  return dr * dr + dg * dg + db * db;
}

// The two colours of a cell's sub-pixels and which of them are the foreground. Where the
// picture's background is among them it is the cell's background and every other sub-pixel
// is ink in the most frequent ink colour, so that lines keep their shape where they meet;
// otherwise the most frequent colour is the background and the next the foreground (on a
// tie, the one that stands out more from the background).
ArtCell cellOf(const Framebuffer& picture, const int* colours, int subPixels, bool monochrome) {
  ArtCell cell;
  if (monochrome) {  // no colours: ink over the terminal's background
    for (int i = 0; i < subPixels; ++i) {
      if (colours[i] != 0) cell.mask |= 1 << i;
    }
    cell.fg = 15;
    return cell;
  }
  std::array<int, 16> count{};
  for (int i = 0; i < subPixels; ++i) ++count[static_cast<std::size_t>(colours[i])];
  int bg = 0;
  for (int c = 1; c < 16 && count[0] == 0; ++c) {
    if (count[c] > count[bg]) bg = c;
  }
  const Rgb bgRgb = picture.palette[static_cast<std::size_t>(bg)];
  int fg = -1;
  for (int c = 0; c < 16; ++c) {
    if (c == bg || count[c] == 0) continue;
    if (fg < 0 || count[c] > count[fg] ||
        (count[c] == count[fg] &&
         distance(picture.palette[static_cast<std::size_t>(c)], bgRgb) >
             distance(picture.palette[static_cast<std::size_t>(fg)], bgRgb))) {
      fg = c;
    }
  }
  cell.bg = bg;
  cell.fg = fg < 0 ? bg : fg;
  for (int i = 0; i < subPixels; ++i) {
    if (colours[i] != bg) cell.mask |= 1 << i;
  }
  return cell;
}

}  // namespace

ArtPlace placePicture(const Framebuffer& picture, const CellArea& area) {
  if (picture.width <= 0 || picture.height <= 0 || area.columns <= 0 || area.rows <= 0) {
    return {area.column, area.row, 0, 0};
  }
  const double aspect = static_cast<double>(picture.width) * picture.xAspect /
                        (static_cast<double>(picture.height) * picture.yAspect);
  const double cell = cellAspect(area);
  int columns = area.columns;
  int rows = area.rows;
  if (area.columns > area.rows * cell * aspect) {
    columns = std::clamp(static_cast<int>(area.rows * cell * aspect + 0.5), 1, area.columns);
  } else {
    rows = std::clamp(static_cast<int>(area.columns / aspect / cell + 0.5), 1, area.rows);
  }
  return {area.column + (area.columns - columns) / 2, area.row + (area.rows - rows) / 2, columns,
          rows};
}

std::string characterArt(const Framebuffer& picture, const CellArea& area,
                         const OutputStyle& text) {
  const bool blocks = text.charset == Charset::Utf8;
  const bool monochrome = text.colours == ColourMode::Mono;
  const bool halves = blocks && text.colours == ColourMode::Linux;
  const int across = blocks && !halves ? 2 : 1;  // sub-pixels a cell
  const int down = blocks ? 2 : 1;
  const ArtPlace place = placePicture(picture, area);
  const bool valid = picture.width > 0 && picture.height > 0 &&
                     picture.pixels.size() >= static_cast<std::size_t>(picture.width) *
                                                  static_cast<std::size_t>(picture.height);

  // The picture's colours on the grid of sub-pixels.
  const int gridWidth = valid ? place.columns * across : 0;
  const int gridHeight = valid ? place.rows * down : 0;
  std::vector<int> grid(static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridHeight));
  for (int gy = 0; gy < gridHeight; ++gy) {
    const int y0 = static_cast<int>(static_cast<long>(gy) * picture.height / gridHeight);
    const int y1 =
        std::max(y0 + 1, static_cast<int>(static_cast<long>(gy + 1) * picture.height / gridHeight));
    for (int gx = 0; gx < gridWidth; ++gx) {
      const int x0 = static_cast<int>(static_cast<long>(gx) * picture.width / gridWidth);
      const int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<long>(gx + 1) * picture.width / gridWidth));
      grid[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gridWidth) +
           static_cast<std::size_t>(gx)] = inkOf(picture, x0, x1, y0, y1);
    }
  }

  std::string out = "\x1b[0m";
  std::string current;  // the SGR in force
  for (int r = 0; r < area.rows; ++r) {
    out += "\x1b[";
    appendNumber(out, area.row + r);
    out += ';';
    appendNumber(out, area.column);
    out += 'H';
    for (int c = 0; c < area.columns; ++c) {
      ArtCell cell;  // outside the picture: its background
      const int pr = area.row + r - place.row;
      const int pc = area.column + c - place.column;
      if (pr >= 0 && pr < place.rows && pc >= 0 && pc < place.columns) {
        int colours[4];
        for (int i = 0; i < across * down; ++i) {
          const int gx = pc * across + i % across;
          const int gy = pr * down + i / across;
          colours[i] = grid[static_cast<std::size_t>(gy) * static_cast<std::size_t>(gridWidth) +
                            static_cast<std::size_t>(gx)];
        }
        cell = cellOf(picture, colours, across * down, monochrome);
      }
      const int full = (1 << (across * down)) - 1;
      if (!monochrome && cell.mask == full) cell = {0, cell.fg, cell.fg};  // a blank in the ink
      std::string sgr = "\x1b[0";
      if (monochrome) {
        if (!blocks && cell.mask) sgr += ";1";
      } else {
        if (blocks) appendColour(sgr, picture, cell.fg, false, text.colours);
        appendColour(sgr, picture, cell.bg, true, text.colours);
      }
      sgr += 'm';
      if (sgr != current) {
        out += sgr;
        current = sgr;
      }
      if (halves)
        out += HALVES[cell.mask];
      else if (blocks)
        out += QUADRANTS[cell.mask];
      else
        out += monochrome && cell.mask ? '#' : ' ';
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace vexa::platform
