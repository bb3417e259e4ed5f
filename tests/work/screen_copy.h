// Reports' text in tests: fields right-aligned as the reports write them, and the check that a
// report's file copy holds exactly the text its screen copy shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
#include "tests/support/screen_text.h"

namespace vexa::testing {

// text right-aligned in width columns (longer text as it is).
inline std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The text split at its CR LF line ends (the piece after the last one included).
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Every line of `copy` (which starts on screen row 1) is what its row shows, blanks to the end
// of the row included; only the copy's last line has "    Any key... " written over its start,
// which must be blank.
inline void expectScreenShows(const platform::ScreenBuffer& screen, const std::string& copy) {
  const std::vector<std::string> lines = crlfLines(copy);
  ASSERT_LE(lines.size(), 25u) << "a copy longer than the screen cannot be compared";
  const std::string prompt = "    Any key... ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    std::string line = lines[i];
    ASSERT_LE(line.size(), 80u);
    line.resize(80, ' ');
    if (i + 1 == lines.size()) {
      // The prompt goes over the start of the last line, which must be blank there.
      EXPECT_EQ(line.substr(0, prompt.size()), std::string(prompt.size(), ' '));
      line.replace(0, prompt.size(), prompt);
    }
    EXPECT_EQ(rowText(screen, static_cast<int>(i) + 1), line);
  }
}

}  // namespace vexa::testing
