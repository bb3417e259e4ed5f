// The Graph Setup screen: the text-mode editor of `graphSettings`, a box of 23 fields under the
// graph menu, left with one of the caller's keys.
#pragma once

#include <cstdint>
#include <span>

#include "core/real_format.h"
#include "platform/keys.h"
#include "screen/line_edit.h"

namespace vexa::graph {

// What the caller hands to the screen. The field editors get the attributes unchanged.
struct GraphSetupOptions {
  std::span<const platform::Key> leaveKeys;  // keys that end the screen (the menu: ^G ^P ^Q F1)
  std::uint8_t labelColour = 3;              // frame and labels, through setColour
  core::RealFormat realFormat;     // how the reals are shown and edited (trailing zeros off)
  std::uint8_t editAttr = 0x30;    // a field while it is edited
  std::uint8_t normalAttr = 0x07;  // the values, and a field once it is left
};

// Draws the box at column 1, row 6 with every label and value of `graphSettings`, then edits
// the record field by field, from field 1, until a leaving key: Up, Down, Home, End, Ctrl-Home,
// Ctrl-End, Ctrl-Left and Ctrl-Right move between the fields and other keys stay in them.
// Every value is stored as its field is left, clamped to its limits (axis lengths to the page
// of `printerDescription`). insertMode is the editors' shared Insert/Typeover flag. Returns the
// key that ended the screen; the text window is the whole screen again.
platform::Key editGraphSettings(const GraphSetupOptions& options, bool& insertMode);

}  // namespace vexa::graph
