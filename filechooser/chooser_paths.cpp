// Splitting, normalising and relating the chooser's path names.
#include "filechooser/chooser_paths.h"

#include <vector>

namespace vexa::filechooser {

// Turns typed path text into normalised absolute directories, and full paths back into names
// relative to a base, by string work alone. Typed text has to pass through withSlashes first,
// because the other functions split on "/" only. resolveDirectory then hands the typed directory
// to normalisePath, whose result has the form parentPath expects.
std::string withSlashes(std::string_view typed) {
  std::string out(typed);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

TypedName splitTypedName(std::string_view typed) {
  TypedName split;
  const std::size_t slash = typed.rfind('/');
  if (slash == std::string_view::npos) {
    split.name = std::string(typed);
    return split;
  }
  split.hasDirectory = true;
  // A slash at index 0 would leave an empty directory, so "/" is put in its place. "src/" gives
  // directory "src" and an empty name.
  split.directory = slash == 0 ? "/" : std::string(typed.substr(0, slash));
  split.name = std::string(typed.substr(slash + 1));
  return split;
}

std::string normalisePath(std::string_view absolute) {
  // The parts are views into absolute, so nothing is copied until out is built. "/a/./b//../c"
  // collects a and b, loses b at "..", and ends as "/a/c".
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= absolute.size()) {
    std::size_t end = absolute.find('/', pos);
    if (end == std::string_view::npos) end = absolute.size();
    const std::string_view part = absolute.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string out;
  for (const std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string resolveDirectory(std::string_view base, std::string_view directory) {
  if (!directory.empty() && directory.front() == '/') return normalisePath(directory);
  // A base of "/" doubles the slash here; normalisePath drops the empty part.
  return normalisePath(std::string(base) + "/" + std::string(directory));
}

std::string parentPath(std::string_view directory) {
  const std::size_t slash = directory.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(directory.substr(0, slash));
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string out(directory);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string relativeTo(std::string_view base, std::string_view full) {
  // Only a whole leading directory counts: "/home/ab/x" is not inside "/home/a".
  const std::string prefix = joinPath(base, "");
  // The size must be strictly greater, so full equal to the prefix comes back whole and not as an
  // empty name.
  if (full.size() > prefix.size() && full.substr(0, prefix.size()) == prefix)
    return std::string(full.substr(prefix.size()));
  return std::string(full);
}

}  // namespace vexa::filechooser
