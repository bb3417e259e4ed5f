// Lines and number tokens from a text stream.
#include "files/text_input.h"

#include "core/real_format.h"

namespace vexa::files {

namespace {

constexpr std::size_t kLongestToken = 255;  // no number text is longer

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool TextInput::readLine(std::string& line, std::size_t keep, int* starRun) {
  line.clear();
  if (starRun != nullptr) *starRun = 0;
  int c = in_.get();
  if (c == std::istream::traits_type::eof()) return false;
  bool cut = false;
  int run = 0;
  while (c != std::istream::traits_type::eof() && c != '\n') {
    if (line.size() < keep)
      line += static_cast<char>(c);
    else
      cut = true;
    run = c == '*' ? run + 1 : 0;
    if (starRun != nullptr && run > *starRun) *starRun = run;
    c = in_.get();
  }
  // The CR of a CR LF line end; a CR kept in a cut line was not at its end.
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool TextInput::readToken(std::string& token) {
  token.clear();
  int c = in_.get();
  while (c != std::istream::traits_type::eof() && isSpace(c)) c = in_.get();
  if (c == std::istream::traits_type::eof()) return false;
  bool tooLong = false;
  while (c != std::istream::traits_type::eof() && !isSpace(c)) {
    if (token.size() < kLongestToken)
      token += static_cast<char>(c);
    else
      tooLong = true;
    c = in_.get();
  }
  // The separator stays for the rest of the line (a constant's mark and name follow it).
  if (c != std::istream::traits_type::eof()) in_.unget();
  return !tooLong;
}

bool TextInput::readReal(Real& value) {
  std::string token;
  if (!readToken(token)) return false;
  int errorPosition = 0;
  core::textToReal(token, value, errorPosition);
  return errorPosition == 0;
}

bool TextInput::readInteger(std::int32_t& value) {
  std::string token;
  if (!readToken(token)) return false;
  int errorPosition = 0;
  core::textToInt(token, value, errorPosition);
  return errorPosition == 0;
}

void TextInput::skipLine() {
  int c = in_.get();
  while (c != std::istream::traits_type::eof() && c != '\n') c = in_.get();
}

}  // namespace vexa::files
