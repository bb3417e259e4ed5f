// The problem's numbers on the work screens: shown in its number format without trailing zeros,
// and edited in fields whose first key replaces the value, in the shared insert mode.
#pragma once

#include <cstdint>

#include "core/real.h"
#include "platform/keys.h"
#include "screen/colours.h"
#include "screen/fields.h"

namespace vexa::work {

// A field of width characters with its left mark at (column, row) (0: the cursor's), whose
// first key typed replaces the value; edited in editAttr, shown in doneAttr afterwards.
screen::NumberField numberField(int column, int row, int width, std::uint8_t doneAttr,
                                std::uint8_t editAttr = screen::fieldAttribute);

// Edits value in field as core::shownNumber shows it in the problem's number format, without
// limits; returns the key that ended it.
platform::Key editNumber(Real& value, const screen::NumberField& field);

}  // namespace vexa::work
