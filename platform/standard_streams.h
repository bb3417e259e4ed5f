// The process's standard output and error streams as a run from the command line uses them:
// whole texts written at once, and whether the error stream is a terminal (for a progress line
// drawn in place).
#pragma once

#include <streambuf>
#include <string_view>
#include <vector>

namespace vexa::platform {

// Writes bytes to standard output and flushes it. False (errno set) when any of it could not
// be written, for example to a full disk or a closed pipe.
bool writeStandardOutput(std::string_view bytes);

// Writes bytes to standard error, unbuffered; failures are ignored (there is nowhere to say so).
void writeStandardError(std::string_view bytes);

// True when standard error is a terminal.
bool standardErrorIsTerminal();

// Standard input as a stream buffer that reads it a block at a time, straight from its file
// descriptor (for a stream of many lines, such as --fit-lines reads). A read that fails throws
// std::ios_base::failure with errno set, which an istream reading it takes as its badbit.
class StandardInput : public std::streambuf {
 public:
  StandardInput();

  // True when the bytes read and not yet taken hold a whole line: the next one can be taken
  // without waiting for the input.
  bool holdsLine() const;

 protected:
  int_type underflow() override;

 private:
  std::vector<char> block_;
};

}  // namespace vexa::platform
