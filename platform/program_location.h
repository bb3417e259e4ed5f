// Where the running program and its installed data live on the host: the directory of the
// executable (the build writes the help file beside it) and the data directory of an
// installation (<prefix>/share/vexa).
#pragma once

#include <string>

namespace vexa::platform {

// The directory holding the running executable, without a "/" at the end; empty when the host
// cannot tell.
std::string executableDirectory();

// The data directory the build was configured to install into (<prefix>/share/vexa).
std::string installedDataDirectory();

// The value of the environment variable name, or empty when it is unset.
std::string environmentValue(const char* name);

}  // namespace vexa::platform
