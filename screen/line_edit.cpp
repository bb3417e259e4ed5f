// The one-line field editor.
#include "screen/line_edit.h"

#include <algorithm>

#include "platform/keys.h"
#include "screen/console.h"

namespace vexa::screen {

platform::Key lastEditKey;

bool containsKey(std::span<const platform::Key> keys, platform::Key k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

namespace {

namespace scan = platform::scan;
namespace key = platform::key;
using platform::ctrl;

constexpr int kMaxText = 255;
constexpr char kLeftMark = 27;   // left arrow: text hidden on the left
constexpr char kRightMark = 26;  // right arrow: text hidden on the right

bool isDelimiter(char c) { return kWordDelimiters.find(c) != std::string_view::npos; }

// One edit in progress: the text with 1-based positions, and the field it is shown in.
struct Editor {
  std::string& text;
  const LineEditOptions& opt;
  int& cursor;
  int& scroll;
  int maxLength;  // the caller's, brought into 0..255

  int length() const { return static_cast<int>(text.size()); }
  char at(int pos) const { return text[static_cast<std::size_t>(pos - 1)]; }
  void erase(int from, int count) {
    text.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
  }
  // The last position the cursor may take: after the text, but never beyond 255.
  int lastCursor() const { return std::min(length() + 1, kMaxText); }
  void clampCursor() { cursor = std::clamp(cursor, 1, lastCursor()); }
  bool counterShown() const {
    return opt.counterColumn >= 1 && opt.counterColumn <= 75 && opt.counterRow >= 1 &&
           opt.counterRow <= 25;
  }

  // Keeps the cursor inside the visible part of a field that scrolls.
  void followCursor() {
    if (maxLength > opt.width && cursor >= scroll + opt.width)
      scroll = cursor - opt.width + 1;
    else if (cursor < scroll)
      scroll = cursor;
  }

  // Draws marks and visible text in attr, the counter in its own attribute, and places the
  // cursor; the current attribute is attr afterwards.
  void draw(std::uint8_t attr) const {
    setColour(attr);
    std::string line(static_cast<std::size_t>(std::max(opt.width, 0)) + 2, ' ');
    if (scroll > 1) line.front() = kLeftMark;
    for (int i = 0; i < opt.width; ++i) {
      const int pos = scroll + i;
      if (pos <= length()) line[static_cast<std::size_t>(i + 1)] = at(pos);
    }
    if (length() >= scroll + opt.width) line.back() = kRightMark;
    writeAt(line, opt.column, opt.row);
    if (counterShown()) {
      setColour(opt.counterAttr);
      writeAt(std::to_string(cursor) + "  ", opt.counterColumn, opt.counterRow);
      setColour(attr);
    }
    gotoXY(opt.column + cursor - scroll + 1, opt.row);
  }

  // Ctrl-Left: to the start of the word before the cursor.
  void wordLeft() {
    if (cursor <= 1) return;
    int p = cursor - 1;
    while (p > 1 && isDelimiter(at(p))) --p;
    while (p > 1 && !isDelimiter(at(p))) --p;
    cursor = p > 1 ? p + 1 : 1;
  }

  // Ctrl-Right: past the end of this word and the delimiters after it.
  void wordRight() {
    if (cursor >= length()) return;
    int p = cursor;
    while (p <= length() && !isDelimiter(at(p))) ++p;
    while (p <= length() && isDelimiter(at(p))) ++p;
    cursor = std::min(p, kMaxText);
  }

  // Ctrl-T: the rest of the word and a blank after it with the blanks that follow; on a
  // delimiter, that delimiter and the blanks after it.
  void deleteWord() {
    if (cursor > length()) return;
    int p = cursor;
    if (isDelimiter(at(p))) {
      ++p;
    } else {
      while (p <= length() && !isDelimiter(at(p))) ++p;
      if (p <= length() && at(p) == ' ') ++p;
    }
    while (p <= length() && at(p) == ' ') ++p;
    erase(cursor, p - cursor);
  }

  void extendedKey(std::uint8_t scanCode, bool& insertMode) {
    switch (scanCode) {
      case scan::Home: cursor = 1; break;
      case scan::Left:
        if (cursor > 1) --cursor;
        break;
      case scan::Right:
        if (cursor <= length() && cursor < kMaxText) ++cursor;
        break;
      case scan::End: cursor = lastCursor(); break;
      case scan::Ins: insertMode = !insertMode; break;
      case scan::Del:
        if (cursor <= length()) erase(cursor, 1);
        break;
      case scan::CtrlLeft: wordLeft(); break;
      case scan::CtrlRight: wordRight(); break;
      default: beep(); break;
    }
  }

  // A character that may be typed, in the current mode; a full text refuses it with a beep.
  void type(char ch, bool insertMode, bool& replaceFirst) {
    if (replaceFirst && maxLength >= 1) {
      text.assign(1, ch);
      cursor = 2;
      return;
    }
    if (insertMode) {
      if (length() >= maxLength) {
        beep();
        if (cursor > length()) cursor = length();
        return;
      }
      text.insert(static_cast<std::size_t>(cursor - 1), 1, ch);
    } else if (cursor > length()) {
      if (length() >= maxLength) {
        beep();
        return;
      }
      text.push_back(ch);
    } else {
      text[static_cast<std::size_t>(cursor - 1)] = ch;
    }
    if (cursor < maxLength) ++cursor;
  }

  void controlKey(platform::Key k, const std::string& entryText) {
    if (k == ctrl('G')) {
      if (cursor <= length()) erase(cursor, 1);
    } else if (k == key::Backspace) {
      if (cursor > 1) erase(--cursor, 1);
    } else if (k == ctrl('T')) {
      deleteWord();
    } else if (k == ctrl('Y')) {
      text.clear();
      cursor = 1;
    } else if (k == ctrl('U') || k == key::Esc) {
      text = entryText;
      cursor = 1;
    } else if (k != key::Enter) {
      beep();
    }
  }
};

}  // namespace

platform::Key lineEdit(std::string& text, const LineEditOptions& options, bool& insertMode,
                       int& cursor, int& scroll) {
  // Esc and Ctrl-U bring back the text exactly as it came, before it is cut to the field.
  const std::string entryText = text.substr(0, kMaxText);
  Editor ed{text, options, cursor, scroll, std::clamp(options.maxLength, 0, kMaxText)};
  setColour(options.editAttr);
  if (ed.length() > ed.maxLength) text.resize(static_cast<std::size_t>(ed.maxLength));
  ed.clampCursor();
  if (ed.maxLength <= options.width)
    scroll = 1;
  else
    scroll = std::clamp(scroll, 1, std::max(ed.length(), 1));

  if (!options.allowed.empty()) {
    bool replaceFirst = options.replaceFirst;
    for (;;) {
      ed.clampCursor();
      ed.followCursor();
      ed.draw(options.editAttr);
      const platform::Key k = readKey();
      lastEditKey = k;
      const bool leaves = k == key::Enter || containsKey(options.leaveKeys, k);
      if (k.extended()) {
        if (!leaves) ed.extendedKey(k.scan, insertMode);
      } else if (!leaves &&
                 options.allowed.find(static_cast<char>(k.ch)) != std::string_view::npos) {
        ed.type(static_cast<char>(k.ch), insertMode, replaceFirst);
      } else if (!leaves) {
        ed.controlKey(k, entryText);
      }
      replaceFirst = false;
      if (leaves) break;
    }
  }
  ed.draw(options.doneAttr);
  setColour(options.doneAttr);
  return lastEditKey;
}

}  // namespace vexa::screen
