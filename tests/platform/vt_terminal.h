// A model of a VT-style terminal for the renderer's tests, written from the terminals' own
// rules rather than from the renderer's bookkeeping: cursor addressing, SGR, UTF-8, the
// line-drawing set, the scrolling region with scroll up and down and insert and delete line,
// and the blanks an erase or a scroll leaves, told apart from written ones. Autowrap is off, as the
// device sets it: a glyph on the last column leaves the cursor there. Anything a frame should never
// send (a raw control byte, an unknown sequence, a line feed that would scroll) fails the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vexa::platform::vt_test {

// What the line-drawing set shows for the letters sent while it is shifted in.
inline std::string lineDrawingGlyph(char c) {
  switch (c) {
    case 'j': return "\u2518";
    case 'k': return "\u2510";
    case 'l': return "\u250C";
    case 'm': return "\u2514";
    case 'n': return "\u253C";
    case 'q': return "\u2500";
    case 't': return "\u251C";
    case 'u': return "\u2524";
    case 'v': return "\u2534";
    case 'w': return "\u252C";
    case 'x': return "\u2502";
    case '`': return "\u25C6";
    case 'f': return "\u00B0";
    case 'g': return "\u00B1";
    case 'y': return "\u2264";
    case 'z': return "\u2265";
    case '{': return "\u03C0";
    case '}': return "\u00A3";
    case '~': return "\u00B7";
    default: return "";
  }
}

struct VtTerminal {
  struct Shown {
    std::string glyph = " ";
    std::string sgr = "\x1b[0m";  // the SGR a glyph was written with
    bool erased = false;          // blanked by an erase, in erasedSgr's background alone
    std::string erasedSgr;
  };

  explicit VtTerminal(int width = 80, int height = 25)
      : columns(width),
        rows(height),
        bottom(height - 1),
        grid(static_cast<std::size_t>(width * height)) {}

  int columns;
  int rows;
  int top = 0;  // the scrolling region
  int bottom;
  std::vector<Shown> grid;
  int row = 0;
  int col = 0;
  bool visible = true;
  bool g1LineDrawing = false;
  bool shiftedOut = false;
  std::string sgr = "\x1b[0m";
  int scrolls = 0;  // scrolls of a region done so far (S, T, L, M)

  Shown& at(int r, int c) { return grid[static_cast<std::size_t>(r * columns + c)]; }

  bool marginsReset() const { return top == 0 && bottom == rows - 1; }

  void apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        if (bytes[i + 1] == ')') {  // designates G1
          ASSERT_LT(i + 2, bytes.size());
          g1LineDrawing = bytes[i + 2] == '0';
          i += 3;
          continue;
        }
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        csi(bytes.substr(i, end + 1 - i));
        i = end + 1;
      } else if (b == '\r') {
        col = 0;
        ++i;
      } else if (b == '\n') {
        ASSERT_NE(row, bottom) << "a line feed on the bottom margin scrolls";
        ASSERT_LT(row + 1, rows) << "a line feed on the last row does nothing";
        ++row;
        ++i;
      } else if (b == 0x0E || b == 0x0F) {
        shiftedOut = b == 0x0E;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "raw control byte in a frame";
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ASSERT_TRUE(row >= 0 && row < rows && col >= 0 && col < columns);
        std::string glyph = bytes.substr(i, length);
        if (shiftedOut && g1LineDrawing && !lineDrawingGlyph(bytes[i]).empty()) {
          glyph = lineDrawingGlyph(bytes[i]);
        }
        at(row, col) = {glyph, sgr, false, ""};
        if (col < columns - 1) ++col;
        i += length;
      }
    }
  }

  // A blank as an erase leaves it: the background in force (or, without background erase,
  // the default one) and the default foreground, whatever the SGR said.
  Shown blank() const { return {" ", "", true, sgr}; }

  // Rows first..last (inside the region) move up by n, blanks coming in at last.
  void scrollUp(int first, int last, int n) {
    n = std::min(n, last - first + 1);
    for (int r = first; r <= last; ++r) {
      for (int c = 0; c < columns; ++c) at(r, c) = r + n <= last ? at(r + n, c) : blank();
    }
    ++scrolls;
  }
  void scrollDown(int first, int last, int n) {
    n = std::min(n, last - first + 1);
    for (int r = last; r >= first; --r) {
      for (int c = 0; c < columns; ++c) at(r, c) = r - n >= first ? at(r - n, c) : blank();
    }
    ++scrolls;
  }

  void csi(const std::string& seq) {
    const char final = seq.back();
    const std::string params = seq.substr(2, seq.size() - 3);
    if (params == "?25" && (final == 'h' || final == 'l')) {
      visible = final == 'h';
      return;
    }
    int p[2] = {0, 0};
    int n = 0;
    for (char c : params) {
      if (c == ';')
        ++n;
      else if (n < 2)
        p[n] = p[n] * 10 + (c - '0');
    }
    const int count = p[0] ? p[0] : 1;
    switch (final) {
      case 'H':  // absolute: origin mode is never set
        row = std::min((p[0] ? p[0] : 1) - 1, rows - 1);
        col = std::min((p[1] ? p[1] : 1) - 1, columns - 1);
        break;
      case 'G': col = std::min((p[0] ? p[0] : 1) - 1, columns - 1); break;
      case 'C': col = std::min(col + count, columns - 1); break;
      case 'm': sgr = seq; break;
      case 'J':
        ASSERT_EQ(params, "2");
        for (Shown& shown : grid) shown = blank();
        break;
      case 'r': {
        const int t = (p[0] ? p[0] : 1) - 1;
        const int b = (p[1] ? p[1] : rows) - 1;
        ASSERT_TRUE(t < b && b < rows) << "a scrolling region " << params << " is ignored";
        top = t;
        bottom = b;
        row = col = 0;  // setting the margins puts the cursor home
        break;
      }
      case 'S': scrollUp(top, bottom, count); break;
      case 'T':
        ASSERT_EQ(n, 0) << "CSI T with more parameters is a mouse report";
        scrollDown(top, bottom, count);
        break;
      case 'M':
      case 'L':
        // Outside the margins they do nothing; inside they act from the cursor's row down and
        // put the cursor in the first column.
        ASSERT_TRUE(row >= top && row <= bottom) << "insert or delete line outside the margins";
        if (final == 'M')
          scrollUp(row, bottom, count);
        else
          scrollDown(row, bottom, count);
        col = 0;
        break;
      default: FAIL() << "unexpected sequence " << seq.substr(1);
    }
  }

  // True when cell (r, c) shows `glyph` written with SGR `wantSgr`. A blank an erase left
  // never does: its foreground is the terminal's default, which copying, selecting and
  // reading the screen back all see.
  bool shows(int r, int c, const std::string& glyph, const std::string& wantSgr) {
    const Shown& shown = at(r, c);
    return !shown.erased && shown.glyph == glyph && shown.sgr == wantSgr;
  }
};

}  // namespace vexa::platform::vt_test
