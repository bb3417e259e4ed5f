// The built-in stroke font of graph lettering and data symbols: straight strokes on a 10 x 10
// grid, kept as a count table and one flat table of stroke words in code order.
#pragma once

#include <cstdint>
#include <span>

namespace vexa::plot {

constexpr int kFirstGlyph = 29;  // 29 octagon, 30 cross, 31 square: the data symbols
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

constexpr int kOctagonSymbol = 29;
constexpr int kCrossSymbol = 30;
constexpr int kSquareSymbol = 31;

// The stroke words of the glyph of code: each is the point of column a = |w| div 10 and row
// b = |w| mod 10 (a row of 0 stands for -3); a negative word moves the pen there, a positive
// one draws to it, except the first word, which only places the pen. Codes outside 29..126
// have no glyph (an empty list).
std::span<const std::int16_t> glyphWords(int code);

}  // namespace vexa::plot
