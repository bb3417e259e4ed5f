// Numeric fields and the small prompt editor: readReal and readInt show a value, let the user
// edit its text with lineEdit, then convert, clamp and show the result formatted; promptEdit and
// promptInt edit at the cursor, always inserting, until Enter or Esc.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/real.h"
#include "core/real_format.h"
#include "platform/keys.h"
#include "screen/line_edit.h"

namespace vexa::screen {

// Characters a numeric field lets the user type.
inline constexpr std::string_view kRealCharacters = "-0.123456789eE+";
inline constexpr std::string_view kIntCharacters = "-0123456789";

// Limits readInt applies when both of the caller's limits are 0.
inline constexpr std::int16_t kDefaultIntMin = -32766;
inline constexpr std::int16_t kDefaultIntMax = 32767;

// How and where a numeric field is edited.
struct NumberField {
  std::span<const platform::Key> leaveKeys;  // keys that end the edit besides Enter
  bool replaceFirst = false;                 // the first character typed replaces the shown value
  std::uint8_t editAttr = 0x30;              // attribute while editing
  std::uint8_t doneAttr = 0x07;              // attribute of the value shown afterwards
  int column = 0;  // window-relative left mark; outside 1..80: cursor column
  int row = 0;     // window-relative row; outside 1..25: cursor row
  int width = 10;  // visible characters, also the longest text
};

// Edits value shown in format (stripZeros: no trailing zeros). A text that is no number gives
// 0; a field left with the text it started with keeps the exact value (not the value of the
// shown, rounded or cut text). Unless both limits are 0 the result is clamped to
// minimum..maximum. The result is shown
// again formatted, stored in value and returned; `end` tells the key that ended the edit.
Real readReal(Real& value, Real minimum, Real maximum, core::RealFormat format, bool stripZeros,
              const NumberField& field, bool& insertMode, platform::Key& end);

// Edits a 16-bit integer shown in decimal. An invalid text gives 0; an unedited field keeps the
// value (also one too long for the field's width); the result is clamped to
// minimum..maximum, or to -32766..32767 when both are 0, also when the typed number is beyond
// 16 bits. The result is shown again and returned.
std::int16_t readInt(std::int16_t value, std::int16_t minimum, std::int16_t maximum,
                     const NumberField& field, bool& insertMode, platform::Key& end);

// Edits text in a field of maxLength columns starting at the cursor, always inserting; the first
// printable key replaces the text. Returns true after Enter, false after Esc (the text as it
// came is then back).
bool promptEdit(std::string& text, int maxLength);

// Edits value with promptEdit at the cursor until Enter gives a valid integer (an invalid one
// shows 0 and stays in the field); numbers beyond 16 bits are clamped to -32768..32767. Returns
// true with the new value after Enter, false with value unchanged after Esc.
bool promptInt(std::int16_t& value, int maxLength);

}  // namespace vexa::screen
