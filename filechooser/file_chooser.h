// The file chooser: wherever vexa asks for a file name the user types a name or a wildcard
// pattern; a pattern opens a pop-up list of the matching files and the subdirectories, to move
// through, search by leading letters, step into directories and pick from.
#pragma once

#include <cstdint>
#include <string>

#include "screen/colours.h"

namespace vexa::filechooser {

// Asks for a file name in a field at the cursor, after writing `pattern` there as a prompt, and
// lists the directory for a name with "*" or "?" until a file is chosen. Names are typed with
// "/" (or "\") separators; a chosen file comes back relative to the current directory when it
// lies inside it, else as an absolute path. The process's current directory is never changed.
//   name        in: the name or pattern offered; out: the chosen name, or the one given when
//               cancelled (an emptied field comes back empty, not cancelled)
//   pattern     in: the prompt; out: the last pattern listed (empty when nothing was listed)
//   insertMode  the shared Insert/Typeover flag
//   cancelled   out: Esc in the field or the list, a path that does not exist, nothing listed
//   attribute   attribute of the field; 0 takes name as it is, without a field
//   width       visible width of the field
//   colours     the list's colours (border, text, header, cursor); F6 in the list changes them
void chooseFile(std::string& name, std::string& pattern, bool& insertMode, bool& cancelled,
                std::uint8_t attribute, int width, screen::WindowColours& colours);

}  // namespace vexa::filechooser
