// Where the program's own files are: the directory of the running executable, and the data
// files it looks for beside it (a build) or in the data folder of its installation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

// The environment variable that names vexa's context help file, before every other place.
inline constexpr const char* kHelpFileVariable = "VEXA_HELP";

// The directory holding the running executable, without a trailing "/"; empty when the host
// cannot tell.
std::string executableDirectory();

// The host path of one of the program's data files, by its file name: the value of the
// environment variable overrideVariable when that is set and not empty; otherwise the first of
// <executable directory>/name and <executable directory>/<the installation's data folder>/name
// that names a regular file; nullopt when there is none.
std::optional<std::string> findProgramDataFile(std::string_view name, const char* overrideVariable);

// The context help file of vexa, from its name in the program ("\vexa\vexa_s.hlp": the last
// part of the path, after "\" or "/", is the file name), found as findProgramDataFile finds it,
// with kHelpFileVariable as the override; nullopt when it is in neither place.
std::optional<std::string> helpFileLocation(std::string_view programPath);

}  // namespace vexa::platform
