// The help dump: a help file written back as help source. Compiling the text gives the same
// bytes again for every file the compiler made; a file it could not have made (beyond its
// rules) comes out as faithfully as the format allows, and compiling then names each fault.
#pragma once

#include <string>

#include "help/help_file.h"

namespace vexa::helpc {

// Writes file as help source into source. False with a message in error when a page cannot be
// read or some pages belong to no category.
bool dumpHelpFile(help::HelpFile& file, std::string& source, std::string& error);

}  // namespace vexa::helpc
