// Path names as the file chooser handles them: what the user typed split into a directory and
// a name, directories kept as normalised absolute paths, and the chosen file named relative to
// the directory the chooser was called in. Pure string work; the host is asked nothing here.
#pragma once

#include <string>
#include <string_view>

namespace vexa::filechooser {

// The typed name with every "\" turned into the host's "/".
std::string withSlashes(std::string_view typed);

// True when name holds a wildcard ("*" or "?").
bool hasWildcards(std::string_view name);

// A typed name split at its last "/": the directory part (without that "/"; "/" itself when the
// name starts there) and the rest. hasDirectory is false when the name holds no "/".
struct TypedName {
  bool hasDirectory = false;
  std::string directory;
  std::string name;
};
TypedName splitTypedName(std::string_view typed);

// An absolute path with "." and empty parts dropped and each ".." taking away the part before
// it (never above "/"); no "/" at the end except for "/" itself.
std::string normalisePath(std::string_view absolute);

// directory (absolute or relative to base, an absolute normalised path) as a normalised
// absolute path.
std::string resolveDirectory(std::string_view base, std::string_view directory);

// The directory above a normalised absolute path ("/" stays "/").
std::string parentPath(std::string_view directory);

// name inside directory: one "/" between them, never two.
std::string joinPath(std::string_view directory, std::string_view name);

// full without base and the "/" after it when full lies inside base; otherwise full unchanged.
std::string relativeTo(std::string_view base, std::string_view full);

}  // namespace vexa::filechooser
