// The function editor: typing with wrap and re-flow, deleting, splitting, joining, moving.
#include "work/function_editor.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "fit/problem.h"
#include "platform/keys.h"
#include "screen/console.h"

namespace vexa::work {

using fit::FUNCTION_LINE_WIDTH;
using fit::FUNCTION_LINES;
using fit::problem;

namespace {

constexpr int kWrapColumn = 61;     // a full line is split here (or at the cursor, if later)
constexpr int kJoinLength = 78;     // Backspace joins keep at most this much on the upper line
constexpr int kCompressPiece = 78;  // ^J writes pieces of this length

std::string& lineText(int line) { return problem.functionLines[line - 1]; }
int lineLength(int line) { return static_cast<int>(lineText(line).size()); }

// Writes text from column col of the editing row, in colour 3, without moving the cursor.
void writeOnRow(const std::string& text, int col, int row) {
  screen::setColour(3);
  screen::writeAt(text, col, row);
}

// Writes `text` back into lines first..10 in pieces of `piece` characters; lines after the last
// piece become empty and what does not fit on line 10 is lost.
void writeInPieces(const std::string& text, int first, std::size_t piece) {
  std::size_t at = 0;
  for (int k = first; k <= FUNCTION_LINES; ++k) {
    lineText(k) = at < text.size() ? text.substr(at, piece) : std::string();
    at += piece;
  }
}

// Gathers lines first..10 into one text, nothing between them.
std::string gatherFrom(int first) {
  std::string text;
  for (int k = first; k <= FUNCTION_LINES; ++k) text += lineText(k);
  return text;
}

// A line that has reached 80 characters is split at column s and the text after it re-flowed.
void wrapLine(EditPos& pos) {
  const int line = pos.line();
  std::string& text = lineText(line);
  const int split = std::max(kWrapColumn, pos.col);
  std::string tail =
      static_cast<int>(text.size()) >= split ? text.substr(split - 1) : std::string();
  text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(split - 1)));
  if (line < FUNCTION_LINES)
    writeInPieces(tail + gatherFrom(line + 1), line + 1, FUNCTION_LINE_WIDTH);
  if (pos.col > FUNCTION_LINE_WIDTH) {
    pos.col -= FUNCTION_LINE_WIDTH;
    ++pos.row;
  }
  drawFunctionLines(line, FUNCTION_LINES);
}

}  // namespace

bool isFunctionChar(char c) {
  return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '(' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/' || c == '^' ||
         c == '.';
}

void typeChar(EditPos& pos, char c) {
  c = core::lowerCase(c);
  const int p = pos.col;
  std::string& text = lineText(pos.line());
  pos.col = p + 1;
  if (!problem.insertMode && p <= static_cast<int>(text.size())) {
    text[p - 1] = c;
    writeOnRow(std::string(1, c), p, pos.row);
    return;
  }
  // A line already holding 80 characters (after a re-flow) grows to 81 here; the wrap below
  // carries the extra character on instead of dropping it.
  text.insert(static_cast<std::size_t>(p - 1), 1, c);
  writeOnRow(text.substr(static_cast<std::size_t>(p - 1)), p, pos.row);
  if (static_cast<int>(text.size()) >= FUNCTION_LINE_WIDTH) wrapLine(pos);
}

void backspace(EditPos& pos) {
  const int line = pos.line();
  std::string& text = lineText(line);
  if (pos.col > 1) {
    if (pos.col - 2 < static_cast<int>(text.size()))
      text.erase(static_cast<std::size_t>(pos.col - 2), 1);
    --pos.col;
    const auto from = static_cast<std::size_t>(pos.col - 1);
    writeOnRow((from < text.size() ? text.substr(from) : std::string()) + " ", pos.col, pos.row);
    return;
  }
  if (line == 1) return;
  std::string& above = lineText(line - 1);
  const int oldEnd = static_cast<int>(above.size()) + 1;
  std::string joined = above + text;
  if (static_cast<int>(joined.size()) > kJoinLength) {
    above = joined.substr(0, kJoinLength);
    text = joined.substr(kJoinLength);
  } else {
    above = joined;
    text.clear();
  }
  pos.col = oldEnd;
  --pos.row;
  drawFunctionLines();
}

void deleteChar(EditPos& pos) {
  std::string& text = lineText(pos.line());
  if (pos.col > static_cast<int>(text.size())) return;
  text.erase(static_cast<std::size_t>(pos.col - 1), 1);
  writeOnRow(text.substr(static_cast<std::size_t>(pos.col - 1)) + " ", pos.col, pos.row);
}

void splitLine(EditPos& pos) {
  const int line = pos.line();
  if (line >= FUNCTION_LINES) return;
  if (!lineText(FUNCTION_LINES).empty()) {
    screen::setColour(14);
    screen::gotoXY(1, kMessageRow);
    screen::writeText("WARNING: You will lose line " + std::to_string(FUNCTION_LINES) +
                      ".  Ok? (Y/N) :  \b");
    const char answer = screen::readYesNo();
    clearMessageRow();
    if (answer == 'N') return;
  }
  for (int k = FUNCTION_LINES; k > line + 1; --k) lineText(k) = lineText(k - 1);
  std::string& text = lineText(line);
  const auto cut = std::min(text.size(), static_cast<std::size_t>(pos.col - 1));
  lineText(line + 1) = text.substr(cut);
  text.resize(cut);
  drawFunctionLines();
  pos.col = 1;
  ++pos.row;
}

void deleteLine(EditPos& pos) {
  const int line = pos.line();
  pos.col = 1;
  for (int k = line; k < FUNCTION_LINES; ++k) lineText(k) = lineText(k + 1);
  lineText(FUNCTION_LINES).clear();
  drawFunctionLines(line, FUNCTION_LINES);
}

void compressRest(EditPos& pos) {
  std::string text = gatherFrom(pos.line());
  std::erase(text, ' ');
  writeInPieces(text, pos.line(), kCompressPiece);
  drawFunctionLines();
}

void moveRight(EditPos& pos) {
  ++pos.col;
  if (pos.col > FUNCTION_LINE_WIDTH || pos.col > lineLength(pos.line()) + 1) {
    pos.col = 1;
    ++pos.row;
  }
}

void moveLeft(EditPos& pos) {
  if (pos.col > 1) {
    --pos.col;
    return;
  }
  if (pos.line() > 1) --pos.row;
  pos.col = std::min(lineLength(pos.line()) + 1, FUNCTION_LINE_WIDTH);
}

void moveUp(EditPos& pos) {
  if (pos.row > kFirstLineRow) --pos.row;
  pos.col = std::min(pos.col, lineLength(pos.line()) + 1);
}

void moveDown(EditPos& pos) {
  if (pos.row < kLastLineRow) ++pos.row;
  pos.col = std::min(pos.col, lineLength(pos.line()) + 1);
}

void moveHome(EditPos& pos) { pos = EditPos{}; }

void moveEnd(EditPos& pos) {
  for (int k = FUNCTION_LINES; k >= 1; --k) {
    if (!lineText(k).empty()) {
      pos = {lineLength(k) + 1, kLabelRow + k};
      return;
    }
  }
  pos = EditPos{};
}

void moveLineStart(EditPos& pos) { pos.col = 1; }

void moveLineEnd(EditPos& pos) {
  pos.col = std::min(lineLength(pos.line()) + 1, FUNCTION_LINE_WIDTH);
}

void findChar(EditPos& pos, char c) {
  c = core::lowerCase(c);
  if (!isFunctionChar(c) || c == ' ') return;
  int col = pos.col + 1;
  for (int line = pos.line(); line <= FUNCTION_LINES; ++line, col = 1) {
    const std::string& text = lineText(line);
    for (; col <= static_cast<int>(text.size()); ++col) {
      if (text[col - 1] == c) {
        pos = {col, kLabelRow + line};
        return;
      }
    }
  }
  pos = {lineLength(FUNCTION_LINES) + 1, kLastLineRow};
}

void keepCursorValid(EditPos& pos) {
  pos.row = std::clamp(pos.row, kFirstLineRow, kLastLineRow);
  if (pos.col < 1) pos.col = 1;
  if (pos.col > FUNCTION_LINE_WIDTH || pos.col > lineLength(pos.line()) + 1) {
    pos.col = 1;
    ++pos.row;
  }
  pos.row = std::clamp(pos.row, kFirstLineRow, kLastLineRow);
}

}  // namespace vexa::work
