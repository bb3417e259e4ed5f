// The one-line field editor under every field and prompt of both programs: a field of fixed
// width that scrolls over a longer text, Insert and Typeover, word-wise keys, a filter of the
// characters that may be typed and caller-chosen keys that end the edit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace vexa::screen {

// The last key read by any lineEdit call.
extern platform::Key lastEditKey;

// The characters the word-wise keys treat as delimiters: the blank and the keyboard's
// punctuation.
inline constexpr std::string_view kWordDelimiters = " `~!@#$%^&*()-_+=|\\{[}]:;\"'<,>.?/";

// A list of leave keys holding Esc alone.
inline constexpr platform::Key kEscOnly[] = {platform::key::Esc};

// What lineEdit takes besides the text, the shared insert flag and the cursor and scroll
// positions; the fields keep the order in which the editor has always taken its arguments.
struct LineEditOptions {
  std::string_view allowed;  // characters that may be typed; empty: redraw only (no key read)
  std::span<const platform::Key> leaveKeys;  // keys that end the edit; Enter always does
  int column = 1;                            // window-relative column of the left mark
  int row = 1;                               // window-relative row of the field
  int maxLength = 255;                       // most characters the text may hold (at most 255)
  int width = 10;                            // characters visible at once
  int counterColumn = 0;                     // cursor counter shown when 1..75 and counterRow 1..25
  int counterRow = 0;
  std::uint8_t counterAttr = 0;
  bool replaceFirst = false;     // the first character typed replaces the whole text
  std::uint8_t editAttr = 0x07;  // field attribute while editing (through setColour)
  std::uint8_t doneAttr = 0x07;  // field attribute once the edit has ended
};

// True when keys holds k.
bool containsKey(std::span<const platform::Key> keys, platform::Key k);

// Edits text in a field of width + 2 columns (left mark, width characters, right mark) at
// (column, row) until Enter or a leave key, and returns the key that ended it. insertMode is
// toggled by Ins and keeps its value; cursor (1..length + 1) and scroll (first visible
// position) go in and come out. With an empty `allowed` no key is read: the field is drawn in
// doneAttr and the key returned is lastEditKey.
platform::Key lineEdit(std::string& text, const LineEditOptions& options, bool& insertMode,
                       int& cursor, int& scroll);

}  // namespace vexa::screen
