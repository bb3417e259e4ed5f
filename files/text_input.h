// Reading a text file the way the data readers need it: whole lines cut to a length, number
// tokens across line ends, and the rest of a line. Lines may end in CR LF or LF alone; a line
// of any length, and a file of any size, is read with bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "core/real.h"

namespace vexa::files {

class TextInput {
 public:
  explicit TextInput(std::istream& in) : in_(in) {}

  // The rest of the current line, cut to keep characters (the rest is passed over), without
  // its line end; the next read starts on the following line. False at the end of the input.
  // starRun, when given, receives the longest run of '*' anywhere in the line, cut part included.
  bool readLine(std::string& line, std::size_t keep, int* starRun = nullptr);

  // The next number token, after blanks, tabs and line ends; it runs to the next of those.
  // False at the end of the input or when the token is not a number of that kind; the
  // position is then after the token. Reals are read as typed numbers are, integers in
  // decimal (or "$" and hexadecimal) within 32 bits.
  bool readReal(Real& value);
  bool readInteger(std::int32_t& value);

  // Passes over the rest of the current line and its line end.
  void skipLine();

  // True when the input could not be read (as opposed to having ended).
  bool failed() const { return in_.bad(); }

 private:
  // The next token as readReal and readInteger take it; false when there is none or when it is
  // longer than any number can be.
  bool readToken(std::string& token);

  std::istream& in_;
};

}  // namespace vexa::files
