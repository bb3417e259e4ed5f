// The slide-show file: plain text whose first line is not interpreted and whose every further
// line holds a delay in hundredths of a second and an action number. The last line is not
// run: reading stops when the end of the file comes right after a line.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace vexa::help {

// The longest line kept; the rest of a longer line is passed over.
constexpr std::size_t kMaxSlideLine = 255;

struct SlideStep {
  int delay = 0;  // hundredths of a second
  int action = 0;
};

// One line: the first number and the second (each the characters after leading blanks up to
// the next blank; a text that is not an integer counts 0). A line with one number uses it for
// both.
SlideStep parseSlideLine(std::string_view line);

// Reads a slide show line by line; lines end in CR LF, LF or CR.
class SlideShowReader {
 public:
  // Opens the file at path; false when it cannot be opened or is no regular file (a pipe or a
  // device could keep the show waiting for ever).
  bool open(const std::string& path);
  // Reads from text in memory.
  void openText(std::string text);
  // Reads the next line and passes it over (the first line of the file).
  void skipLine();
  // Reads the next line into step. False when no line could be read, or when the end of the
  // file came right after it: that line is not run.
  bool nextStep(SlideStep& step);

 private:
  bool readLine(std::string& line);

  std::unique_ptr<std::istream> in_;
};

}  // namespace vexa::help
