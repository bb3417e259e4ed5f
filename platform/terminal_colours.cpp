// Colour setup from the environment and the compiled terminal description.
#include "platform/terminal_colours.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vexa::platform {

namespace {

bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* s, const char* t) { return s && std::strcmp(s, t) == 0; }

// Little-endian signed number of `size` bytes at `at`.
long readNumber(const std::vector<unsigned char>& data, std::size_t at, std::size_t size) {
  if (size == 2) return static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[at]) |
                                   (static_cast<std::uint32_t>(data[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(data[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(data[at + 3]) << 24));
}

// The colours number of a compiled description, or -1 when the file is not one.
int coloursOfDescription(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  std::vector<unsigned char> data(65536);
  file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<std::size_t>(file.gcount()));
  if (data.size() < 12) return -1;
  const long magic = readNumber(data, 0, 2);
  std::size_t numberSize = 0;
  if (magic == 0432)
    numberSize = 2;  // classic format
  else if (magic == 01036)
    numberSize = 4;  // 32-bit numbers
  else
    return -1;
  const auto names = static_cast<std::size_t>(readNumber(data, 2, 2));
  const auto bools = static_cast<std::size_t>(readNumber(data, 4, 2));
  const auto numbers = static_cast<std::size_t>(readNumber(data, 6, 2));
  constexpr std::size_t kColors = 13;  // index of "colors" among the numeric capabilities
  if (numbers <= kColors) return 0;
  std::size_t at = 12 + names + bools;
  if (at % 2) ++at;  // the numbers start on an even byte
  at += kColors * numberSize;
  if (at + numberSize > data.size()) return -1;
  const long colours = readNumber(data, at, numberSize);
  return colours < 0 ? 0 : static_cast<int>(colours > 1 << 24 ? 1 << 24 : colours);
}

}  // namespace

ColourSetup chooseColours(const char* term, const char* colorTerm, const char* noColor,
                          const char* forced, int terminfoColours) {
  if (forced) {
    if (equals(forced, "2")) return {ColourMode::Mono, 2};
    if (equals(forced, "8")) return {ColourMode::Linux, 8};
    if (equals(forced, "16")) return {ColourMode::Ansi16, 16};
    if (equals(forced, "256")) return {ColourMode::Ansi256, 256};
    if (equals(forced, "24bit") || equals(forced, "truecolor")) {
      return {ColourMode::TrueColour, 1 << 24};
    }
  }
  if (noColor && *noColor) return {ColourMode::Mono, 2};
  if (!term || !*term || equals(term, "dumb")) return {ColourMode::Mono, 2};
  if (terminfoColours >= 0 && terminfoColours < 8) return {ColourMode::Mono, 2};
  if (startsWith(term, "linux")) return {ColourMode::Linux, 16};
  if (equals(colorTerm, "truecolor") || equals(colorTerm, "24bit")) {
    return {ColourMode::TrueColour, 1 << 24};
  }
  if (terminfoColours >= 256 || std::strstr(term, "256color")) return {ColourMode::Ansi16, 256};
  return {ColourMode::Ansi16, 16};
}

int terminfoColours(const char* term) {
  if (!term || !*term || term[0] == '.' || std::strchr(term, '/')) return -1;
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TERMINFO")) dirs.emplace_back(t);
  if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string all = list;
    std::size_t start = 0;
    while (start <= all.size()) {
      std::size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) dirs.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    dirs.emplace_back(d);
  }
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      const int colours = coloursOfDescription(dir + "/" + sub + "/" + term);
      if (colours >= 0) return colours;
    }
  }
  return -1;
}

ColourSetup coloursFromEnvironment() {
  const char* term = std::getenv("TERM");
  return chooseColours(term, std::getenv("COLORTERM"), std::getenv("NO_COLOR"),
                       std::getenv("VEXA_COLOURS"), terminfoColours(term));
}

}  // namespace vexa::platform
