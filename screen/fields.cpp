// Numeric fields over lineEdit, and the prompt editor.
#include "screen/fields.h"

#include <algorithm>

#include "platform/keys.h"
#include "screen/console.h"

namespace vexa::screen {

namespace {

namespace scan = platform::scan;
namespace key = platform::key;
using platform::ctrl;
using platform::upperCase;

// Turns typed text into numbers in two ways. readReal and readInt format a value, fix the field's
// place, run lineEdit through editNumber, convert the text only if it changed, clamp, and draw the
// result over the field. promptEdit runs its own key loop at the cursor, and promptInt repeats it
// until the text converts or Esc is pressed. Both ways draw through the console's current window
// and attribute, so the caller must set the window beforehand, and for the prompts the cursor and
// attribute as well.
struct Place {
  int column;
  int row;
};

// The field's position, the cursor's column or row standing in for one off the screen.
Place fieldPlace(const NumberField& field) {
  return {field.column >= 1 && field.column <= 80 ? field.column : whereX(),
          field.row >= 1 && field.row <= 25 ? field.row : whereY()};
}

// Edits text as a numeric field allowing `allowed`; the cursor starts on the first character.
platform::Key editNumber(std::string& text, std::string_view allowed, const NumberField& field,
                         Place place, bool& insertMode) {
  LineEditOptions options;
  options.allowed = allowed;
  options.leaveKeys = field.leaveKeys;
  options.column = place.column;
  options.row = place.row;
  // Equal length and width mean the field does not scroll, so lineEdit keeps scroll at 1 and the
  // final cursor and scroll values can be dropped here.
  options.maxLength = field.width;
  options.width = field.width;
  options.replaceFirst = field.replaceFirst;
  options.editAttr = field.editAttr;
  options.doneAttr = field.doneAttr;
  int cursor = 0;
  int scroll = 1;
  return lineEdit(text, options, insertMode, cursor, scroll);
}

// The text a field starts with: the value's text cut to the field. A field left with exactly
// this text was not edited and keeps the value it was given, to the last digit: passing through
// a field must never round a value to the shown decimals or cut it to the field's width.
std::string shownInField(const std::string& text, const NumberField& field) {
  // A negative width would convert to a huge count and cut nothing, hence the max. The cut has to
  // match the one lineEdit makes, or an untouched field would look edited.
  return text.substr(0, static_cast<std::size_t>(std::max(field.width, 0)));
}

// Writes the final value inside the field, blanking what is left of the edited text.
void showResult(std::string shown, const std::string& edited, Place place) {
  shown += ' ';
  // Covers longer typed text: a result of 7 after the text 1234 is written as 7 and three blanks.
  if (shown.size() < edited.size()) shown.resize(edited.size(), ' ');
  // The field's column holds the left scroll mark, so the text starts one further right. The
  // attribute is doneAttr, which lineEdit leaves current.
  writeAt(shown, place.column + 1, place.row);
}

// The prompt's text padded to its field, at the field's start.
void drawPrompt(const std::string& text, int maxLength, int column, int row) {
  std::string shown = text;
  shown.resize(static_cast<std::size_t>(maxLength), ' ');
  writeAt(shown, column, row);
}

}  // namespace

Real readReal(Real& value, Real minimum, Real maximum, core::RealFormat format, bool stripZeros,
              const NumberField& field, bool& insertMode, platform::Key& end) {
  std::string text = core::formatReal(value, 0, format, stripZeros);
  const std::string start = shownInField(text, field);
  // Fixed before the edit, because lineEdit moves the cursor that may stand in for the field's
  // position.
  const Place place = fieldPlace(field);
  end = editNumber(text, kRealCharacters, field, place, insertMode);
  Real result = value;
  // Compares the texts, not the keys pressed: typing a digit and deleting it again still keeps the
  // exact value.
  if (text != start) {
    int errorPosition = 0;
    core::textToReal(text, result, errorPosition);
    // Discards whatever the conversion may have stored before it met the error.
    if (errorPosition != 0) result = 0;
  }
  // Runs for an unedited value too, so a value outside the limits is pulled in just by passing
  // through the field.
  if (minimum != 0 || maximum != 0) {
    if (result < minimum)
      result = minimum;
    else if (result > maximum)
      result = maximum;
  }
  showResult(core::formatReal(result, 0, format, stripZeros), text, place);
  value = result;
  return result;
}

std::int16_t readInt(std::int16_t value, std::int16_t minimum, std::int16_t maximum,
                     const NumberField& field, bool& insertMode, platform::Key& end) {
  std::string text = std::to_string(value);
  const std::string start = shownInField(text, field);
  const Place place = fieldPlace(field);
  end = editNumber(text, kIntCharacters, field, place, insertMode);
  // Wider than the result, so that a typed 40000 reaches the clamp as 40000 and gives 32767
  // instead of wrapping to a negative number.
  std::int32_t typed = value;
  if (text != start) {
    int errorPosition = 0;
    core::textToInt(text, typed, errorPosition);
    if (errorPosition != 0) typed = 0;
  }
  // Unlike in readReal, two zero limits still clamp, to the default range.
  if (minimum == 0 && maximum == 0) {
    minimum = kDefaultIntMin;
    maximum = kDefaultIntMax;
  }
  if (typed < minimum)
    typed = minimum;
  else if (typed > maximum)
    typed = maximum;
  const auto result = static_cast<std::int16_t>(typed);
  showResult(std::to_string(result), text, place);
  return result;
}

bool promptEdit(std::string& text, int maxLength) {
  // Keeps the later conversions to size_t from seeing a negative length.
  maxLength = std::clamp(maxLength, 0, 255);
  if (static_cast<int>(text.size()) > maxLength) text.resize(static_cast<std::size_t>(maxLength));
  const std::string entryText = text;
  const int startColumn = whereX();
  const int startRow = whereY();
  auto length = [&] { return static_cast<int>(text.size()); };
  // Positions count from 1. One past the end is ignored, and a count that runs over the end just
  // erases to the end.
  auto eraseAt = [&](int pos, int count) {
    if (pos >= 1 && pos <= length())
      text.erase(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
  };
  int cursor = length() + 1;
  bool firstKey = true;
  bool changed = true;  // the first pass draws the field
  platform::Key k;
  do {
    // The key handlers below may push the cursor out of range; it is brought back here before it
    // is used. In a 5-character text, Ctrl-Right from 3 gives 13, which becomes 6, or 5 if the
    // field is only 5 wide. This also keeps the insert position valid.
    cursor = std::min(std::clamp(cursor, 1, length() + 1), std::max(maxLength, 1));
    if (changed) drawPrompt(text, maxLength, startColumn, startRow);
    gotoXY(startColumn + cursor - 1, startRow);
    const std::string before = text;
    k = readKey();
    if (k.extended()) {
      switch (k.scan) {
        case scan::Home: cursor = 1; break;
        case scan::Left: --cursor; break;
        case scan::Right: ++cursor; break;
        case scan::End: cursor = length() + 1; break;
        case scan::Del: eraseAt(cursor, 1); break;
        case scan::CtrlLeft: cursor = cursor > 10 ? cursor - 10 : 1; break;
        case scan::CtrlRight: cursor += 10; break;
        default: break;
      }
    } else if (k.ch >= ' ') {
      const auto c = static_cast<char>(k.ch);
      // Applies to the very first key alone: pressing an arrow first keeps the text, and later
      // characters are inserted.
      if (firstKey && maxLength >= 1) {
        text.assign(1, c);
        cursor = 2;
      } else if (length() < maxLength) {
        text.insert(static_cast<std::size_t>(cursor - 1), 1, c);
        ++cursor;
      }
    } else if (k == ctrl('G')) {
      eraseAt(cursor, 1);
    } else if (k == key::Backspace) {
      // Moves the cursor first, then erases the character it now stands on.
      if (cursor > 1) eraseAt(--cursor, 1);
    } else if (k == ctrl('Q')) {
      // Ctrl-Q waits for a second key: Y erases from the cursor to the end, L restores the entry
      // text, and others do nothing. With 8 characters and the cursor on 6, Y erases 3.
      const platform::Key next = upperCase(readKey());
      if (next == ctrl('Y') || next == platform::Key{'Y'})
        eraseAt(cursor, length() - cursor + 1);
      else if (next == ctrl('L') || next == platform::Key{'L'})
        text = entryText;
    } else if (k == ctrl('T')) {
      eraseAt(cursor, 10);
    } else if (k == ctrl('Y')) {
      text.clear();
    } else if (k == ctrl('U') || k == key::Esc) {
      text = entryText;
    }
    firstKey = false;
    // Pure cursor moves leave the text equal, so the field is not redrawn for them.
    changed = text != before;
  } while (k != key::Enter && k != key::Esc);
  // Esc restores the text after the loop's last drawing, so the field must be drawn once more.
  drawPrompt(text, maxLength, startColumn, startRow);
  cursor = std::min(std::clamp(cursor, 1, length() + 1), std::max(maxLength, 1));
  gotoXY(startColumn + cursor - 1, startRow);
  return k == key::Enter;
}

bool promptInt(std::int16_t& value, int maxLength) {
  // Remembered because promptEdit leaves the cursor inside the field, and a retry has to start at
  // the same place.
  const int column = whereX();
  const int row = whereY();
  std::int16_t shown = value;
  for (;;) {
    std::string text = std::to_string(shown);
    gotoXY(column, row);
    if (!promptEdit(text, maxLength)) return false;
    std::int32_t typed = 0;
    int errorPosition = 0;
    core::textToInt(text, typed, errorPosition);
    if (errorPosition == 0) {
      // The caller's value is written only here, after a successful conversion; 70000 is stored as
      // 32767.
      value = static_cast<std::int16_t>(std::clamp<std::int32_t>(typed, INT16_MIN, INT16_MAX));
      return true;
    }
    // The next round offers 0, which the first character typed replaces.
    shown = 0;
  }
}

}  // namespace vexa::screen
