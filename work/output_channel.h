// The output channel: where the second copy of a report goes (printer or disk file), chosen by
// the problem's outputDestination. It is open only while a report is written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vexa::work {

struct OutputChannel {
  int destination = 1;        // 2 printer, 3 disk file (1: not used)
  std::FILE* file = nullptr;  // the disk file while open
  int streamFd = -1;          // or, for a device or a FIFO named as the file, its descriptor
  std::string fileName;       // its name as it was opened
  bool isOpen = false;
  bool writeFailed = false;  // some write since opening failed
  bool abandoned = false;    // the user gave up a wait for the device or FIFO
  // Overwrite was chosen for an existing file: its old contents stay until the first write, so
  // that a report given up at its questions leaves the file as it was.
  bool emptyOnFirstWrite = false;
};

extern OutputChannel outputChannel;

// Status values of openOutputChannel besides positive error numbers.
constexpr int kChannelReady = 0;
constexpr int kChannelCancelled = -1;

// Opens the channel for problem.outputDestination (2 or 3): the printer stream, or the file
// outputFileName after asking Overwrite/Append/Cancel when it exists (a device or a FIFO is
// written in place, without a question). Returns 0 when open, -1 when the user cancelled, or an
// error number after showing the access error and waiting for a key. An existing file to be
// overwritten is emptied by the first write, not here. Whenever the channel keeps the report
// waiting (a printer command that does not end, a FIFO that nobody reads), a key brings the
// report's interrupt question, and Esc there gives the output up without an error message.
int openOutputChannel();

// Writes text to the open channel; a failure is remembered for closeOutputChannel.
void channelWrite(std::string_view text);

// Closes the channel. When any write or the close failed, shows the access error on the message
// row, waits for a key and returns false.
bool closeOutputChannel();

}  // namespace vexa::work
