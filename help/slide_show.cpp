// Reading slide-show files.
#include "help/slide_show.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/real_format.h"

namespace vexa::help {

namespace {

// The next number of line from pos: blanks skipped, the characters up to the next blank taken.
// Returns false when nothing but blanks is left.
bool nextNumber(std::string_view line, std::size_t& pos, int& value) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return false;
  const std::size_t end = std::min(line.find(' ', pos), line.size());
  std::int32_t number = 0;
  int errorPosition = 0;
  core::textToInt(line.substr(pos, end - pos), number, errorPosition);
  value = errorPosition == 0 ? number : 0;
  pos = end;
  return true;
}

}  // namespace

SlideStep parseSlideLine(std::string_view line) {
  SlideStep step;
  std::size_t pos = 0;
  nextNumber(line, pos, step.delay);
  // "50 7" gives delay 50, action 7; "50" gives 50 for both; a blank line leaves both 0.
  if (!nextNumber(line, pos, step.action)) step.action = step.delay;
  return step;
}

bool SlideShowReader::open(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!file->is_open()) return false;
  // Replaced only on success: after a failed open, an earlier stream stays in use.
  in_ = std::move(file);
  return true;
}

void SlideShowReader::openText(std::string text) {
  in_ = std::make_unique<std::istringstream>(std::move(text));
}

void SlideShowReader::skipLine() {
  std::string line;
  readLine(line);
}

bool SlideShowReader::nextStep(SlideStep& step) {
  std::string line;
  if (!readLine(line)) return false;
  // The line is already consumed here, but step keeps its old value. With "5 1", "9 2" and a final
  // line end, only "5 1" is returned.
  if (in_->peek() == std::char_traits<char>::eof()) return false;
  step = parseSlideLine(line);
  return true;
}

bool SlideShowReader::readLine(std::string& line) {
  line.clear();
  if (!in_ || in_->peek() == std::char_traits<char>::eof()) return false;
  for (int c; (c = in_->get()) != std::char_traits<char>::eof();) {
    if (c == '\n') break;
    if (c == '\r') {
      if (in_->peek() == '\n') in_->get();
      break;
    }
    if (line.size() < kMaxSlideLine) line += static_cast<char>(c);
  }
  return true;
}

}  // namespace vexa::help
