// Diffing renderer: bands of rows that moved scrolled where that pays, then per row the
// changed cells with the fewest cursor moves and SGR changes.
#include "platform/renderer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_colours.h"
#include "platform/scroll_plan.h"

namespace vexa::platform {

namespace {

void appendNumber(std::string& s, int n) {
  char buf[12];
  const int len = std::snprintf(buf, sizeof buf, "%d", n);
  s.append(buf, static_cast<std::size_t>(len));
}

void appendRgb(std::string& s, int layer, const Rgb& rgb) {
  s += ';';
  appendNumber(s, layer);
  s += ";2";
  for (const int level : {rgb.r, rgb.g, rgb.b}) {
    s += ';';
    appendNumber(s, level);
  }
}

std::string makeSgr(std::uint8_t attr, ColourMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  std::string s = "\x1b[0";
  switch (mode) {
    case ColourMode::Mono:
      if (fg & 8) s += ";1";
      if (bg != 0) s += ";7";
      if (blink) s += ";5";
      break;
    case ColourMode::Linux:
      if (fg & 8) s += ";1";
      if (blink) s += ";5";
      s += ';';
      appendNumber(s, 30 + kAnsiIndex[fg & 7]);
      s += ';';
      appendNumber(s, 40 + kAnsiIndex[bg]);
      break;
    case ColourMode::Ansi16:
      if (blink) s += ";5";
      s += ';';
      appendNumber(s, fg < 8 ? 30 + kAnsiIndex[fg] : 90 + kAnsiIndex[fg & 7]);
      s += ';';
      appendNumber(s, 40 + kAnsiIndex[bg]);
      break;
    case ColourMode::Ansi256:
      if (blink) s += ";5";
      s += ";38;5;";
      appendNumber(s, kXterm256Index[fg]);
      s += ";48;5;";
      appendNumber(s, kXterm256Index[bg]);
      break;
    case ColourMode::TrueColour:
      if (blink) s += ";5";
      appendRgb(s, 38, kVgaRgb[static_cast<std::size_t>(fg)]);
      appendRgb(s, 48, kVgaRgb[static_cast<std::size_t>(bg)]);
      break;
  }
  s += 'm';
  return s;
}

constexpr int kModes = 5;

const std::array<std::array<std::string, 256>, kModes>& sgrTables() {
  static const auto tables = [] {
    std::array<std::array<std::string, 256>, kModes> t;
    for (int m = 0; m < kModes; ++m) {
      for (int a = 0; a < 256; ++a) {
        t[static_cast<std::size_t>(m)][static_cast<std::size_t>(a)] =
            makeSgr(static_cast<std::uint8_t>(a), static_cast<ColourMode>(m));
      }
    }
    return t;
  }();
  return tables;
}

bool insideScreen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenColumns;
}

// The shortest bytes that move the cursor from (fromRow, fromCol) (-1: unknown) to (row, col).
std::string cursorMove(int fromRow, int fromCol, int row, int col) {
  std::string best = "\x1b[";
  appendNumber(best, row + 1);
  best += ';';
  appendNumber(best, col + 1);
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (fromRow == row) {
    if (fromCol == col) return {};
    if (col == 0) consider("\r");
    std::string g = "\x1b[";
    appendNumber(g, col + 1);
    consider(g + 'G');
    if (fromCol >= 0 && col > fromCol) {
      std::string c = "\x1b[";
      if (col - fromCol > 1) appendNumber(c, col - fromCol);
      consider(c + 'C');
    }
  } else if (fromRow >= 0 && row > fromRow && col == 0 && row - fromRow <= 4) {
    // LF moves straight down (output processing is off), CR to the first column.
    consider("\r" + std::string(static_cast<std::size_t>(row - fromRow), '\n'));
  }
  return best;
}

// At most this many scrolls in one frame (each one plans afresh on what the last left).
constexpr int kMaxScrollsPerFrame = 4;

constexpr char kShiftOut = 0x0E;  // the line-drawing set (designated as G1) in place of ASCII
constexpr char kShiftIn = 0x0F;   // ASCII again

// Builds one frame; the terminal's cursor, SGR and character set are tracked as the bytes
// are added.
class Frame {
 public:
  Frame(TerminalView& view, const OutputStyle& style)
      : view_(view),
        sgr_(sgrTables()[static_cast<std::size_t>(style.colours)]),
        ascii_(style.charset == Charset::Ascii) {}

  void moveTo(int row, int col) {
    if (view_.cursorRow == row && view_.cursorCol == col) return;  // already there
    out_ += cursorMove(view_.cursorRow, view_.cursorCol, row, col);
    view_.cursorRow = row;
    view_.cursorCol = col;
  }

  void setAttr(std::uint8_t attr) {
    if (view_.sgrAttr == attr) return;
    const std::string& sgr = sgr_[attr];
    if (view_.sgrAttr < 0 || sgr_[static_cast<std::size_t>(view_.sgrAttr)] != sgr) {
      out_ += sgr;
      view_.sgrAttr = attr;
    }
  }

  // Writes cell (row, col) with the cursor already there.
  void put(const Cell& cell) {
    setAttr(cell.attr);
    if (ascii_) {
      const AsciiGlyph g = cp437ToAscii(cell.ch);
      if (g.lineDrawing != view_.lineDrawing) {
        out_ += g.lineDrawing ? kShiftOut : kShiftIn;
        view_.lineDrawing = g.lineDrawing;
      }
      out_ += g.ch;
    } else {
      out_ += cp437ToUtf8(cell.ch);
    }
    // With autowrap off the cursor stays on the last column, where the next glyph would
    // overwrite it: treat its column as unknown so the next cell moves explicitly.
    view_.cursorCol = view_.cursorCol + 1 < kScreenColumns ? view_.cursorCol + 1 : -1;
  }

  // Back to ASCII at the end of a frame, so that nothing else sent is drawn in lines.
  void shiftIn() {
    if (!view_.lineDrawing) return;
    out_ += kShiftIn;
    view_.lineDrawing = false;
  }

  // Cost in bytes of reaching column `col` of the cursor's row by rewriting the unchanged
  // cells in between, or -1 when that would change the attribute.
  int bridgeCost(const Cell* row, int col) const {
    if (view_.cursorCol < 0 || view_.cursorCol >= col || view_.sgrAttr < 0) return -1;
    const std::string& sgr = sgr_[static_cast<std::size_t>(view_.sgrAttr)];
    int cost = 0;
    bool lineDrawing = view_.lineDrawing;
    for (int c = view_.cursorCol; c < col; ++c) {
      if (sgr_[row[c].attr] != sgr) return -1;
      if (!ascii_) {
        cost += static_cast<int>(cp437ToUtf8(row[c].ch).size());
        continue;
      }
      const bool needs = cp437ToAscii(row[c].ch).lineDrawing;
      cost += needs != lineDrawing ? 2 : 1;
      lineDrawing = needs;
    }
    return cost;
  }

  // Puts the cursor on the cell at (row, col), by a move or by rewriting a short gap.
  void reach(const Cell* cells, int row, int col) {
    if (view_.cursorRow == row) {
      const int bridge = bridgeCost(cells, col);
      if (bridge >= 0 &&
          bridge < static_cast<int>(cursorMove(row, view_.cursorCol, row, col).size())) {
        for (int c = view_.cursorCol; c < col; ++c) put(cells[c]);
        return;
      }
    }
    moveTo(row, col);
  }

  // Blanks in the screen's black from (row, col) to the terminal's right edge, beyond the
  // 80 x 25 screen (the renderer's cursor tracking covers the screen only).
  void blackOut(int row, int col, int columns) {
    out_ += cursorMove(-1, -1, row, col);
    setAttr(kBlackAttr);
    out_.append(static_cast<std::size_t>(columns - col), ' ');
    view_.cursorRow = view_.cursorCol = -1;
  }

  // Scrolls a band of rows: its scrolling region set, the lines moved, the margins reset
  // (which puts the cursor home on every terminal, so its place is forgotten). The lines
  // brought in are left to the diff, which writes them whole.
  void scroll(const RowScroll& s, ScrollForm form) {
    out_ += "\x1b[";
    appendNumber(out_, s.top + 1);
    out_ += ';';
    appendNumber(out_, s.bottom + 1);
    out_ += 'r';
    const int n = std::abs(s.by);
    if (form == ScrollForm::InsertDelete) {
      // Delete or insert line acts from the cursor's row to the bottom margin.
      out_ += "\x1b[";
      appendNumber(out_, s.top + 1);
      out_ += 'H';
    }
    out_ += "\x1b[";
    if (n > 1) appendNumber(out_, n);
    if (form == ScrollForm::InsertDelete)
      out_ += s.by > 0 ? 'M' : 'L';
    else
      out_ += s.by > 0 ? 'S' : 'T';
    out_ += "\x1b[r";
    view_.cursorRow = view_.cursorCol = -1;
    applyScroll(view_, s);
    // Beyond the screen the rows brought in must be the screen's black again.
    if (view_.columns > kScreenColumns) {
      const int first = s.by > 0 ? s.bottom - n + 1 : s.top;
      for (int r = first; r < first + n; ++r) blackOut(r, kScreenColumns, view_.columns);
    }
  }

  std::string& bytes() { return out_; }
  std::string take() { return std::move(out_); }

 private:
  TerminalView& view_;
  const std::array<std::string, 256>& sgr_;
  bool ascii_;
  std::string out_;
};

}  // namespace

std::string_view sgrFor(std::uint8_t attr, ColourMode mode) {
  return sgrTables()[static_cast<std::size_t>(mode)][attr];
}

std::string renderFrame(TerminalView& view, const ScreenBuffer& want, const OutputStyle& style) {
  const bool repaint = !view.valid;
  // -1: visibility unknown, so the frame states it either way.
  const int wasVisible =
      repaint ? -1 : (insideScreen(view.shown.cursorRow, view.shown.cursorCol) ? 1 : 0);
  const bool visible = insideScreen(want.cursorRow, want.cursorCol);

  Frame frame(view, style);
  std::string& out = frame.bytes();
  if (!visible && wasVisible != 0) out += "\x1b[?25l";
  if (repaint) {
    // The clear takes the current background: the screen's black, not the terminal's own.
    view.sgrAttr = -1;
    frame.setAttr(kBlackAttr);
    // G1 = the line-drawing set, ASCII shifted in (another program may have changed either).
    if (style.charset == Charset::Ascii) out += "\x1b)0\x0f";
    view.lineDrawing = false;
    out += "\x1b[2J";
    view.cursorRow = view.cursorCol = -1;
    view.rowUnknown.fill(false);
  }
  for (int n = 0; n < kMaxScrollsPerFrame; ++n) {
    const std::optional<RowScroll> scroll = bestScroll(view, want, style);
    if (!scroll) break;
    frame.scroll(*scroll, style.scroll);
  }
  for (int r = 0; r < kScreenRows; ++r) {
    const Cell* cells = want.cells[r];
    const bool known = !repaint && !view.rowUnknown[static_cast<std::size_t>(r)];
    for (int c = 0; c < kScreenColumns; ++c) {
      if (known && cells[c] == view.shown.cells[r][c]) continue;
      frame.reach(cells, r, c);
      frame.put(cells[c]);
    }
  }
  view.rowUnknown.fill(false);
  frame.shiftIn();
  if (repaint) {
    // Written out rather than left to the clear: not every terminal clears in the current
    // background colour.
    for (int r = 0; r < view.rows; ++r) {
      if (r >= kScreenRows)
        frame.blackOut(r, 0, view.columns);
      else if (view.columns > kScreenColumns)
        frame.blackOut(r, kScreenColumns, view.columns);
    }
  }
  if (visible) {
    frame.moveTo(want.cursorRow, want.cursorCol);
    if (wasVisible != 1) out += "\x1b[?25h";
  }
  view.shown = want;
  view.valid = true;
  return frame.take();
}

}  // namespace vexa::platform
