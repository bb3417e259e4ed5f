// The printer: a byte stream. VEXA_PRINTER names where it goes: a path (a device such as
// /dev/usb/lp0 or a FIFO, written in place, or a file, appended to) or "|command" to pipe into a
// command such as lp. Unset, the bytes are appended to vexa.prn in the current directory.
// Whenever the target keeps the program waiting (a command that does not read or does not end,
// a FIFO without a reader, a device off line), the wait asks the hook of output_wait.h; when
// that gives up, the job is abandoned and a command's whole process group is ended.
#pragma once

#include <string>
#include <string_view>

namespace vexa::platform {

// Where the printer stream goes, from VEXA_PRINTER.
std::string printerTarget();

// Opens the printer stream. Returns 0, or an error number (errno) when it cannot be opened.
int openPrinter();
// Writes bytes to the open stream; false when the stream is not open or the write failed.
bool printerWrite(std::string_view bytes);
// Pushes what was written out to the target; false when that (or an earlier write) failed.
bool printerFlush();
// Closes the stream. Returns 0, or an error number when a write or the close failed (for a
// command, a non-zero exit status counts as a failure); ECANCELED for an abandoned job.
int closePrinter();
bool printerIsOpen();
// True when the wait for the printer was given up since the last open: the job is abandoned,
// and every write fails until the next open.
bool printerAbandoned();

// A printer command runs as `/bin/sh -c command` with the stream as its standard input. What
// it writes to its own output and error streams ("request id is ...") is kept out of the
// screen. When it failed, this is the last line it wrote (empty otherwise, and after the next
// open), for a message that says why.
std::string lastPrinterError();
// message, and beside it lastPrinterError() when there is one, cut to width characters in all.
std::string withPrinterError(std::string_view message, std::size_t width);

// For tests: while sink is set, opening always succeeds and every byte is appended to *sink
// instead of going to the printer target.
void capturePrinterOutput(std::string* sink);

// The printer test before a job: writes an empty line (CR LF), opening the printer when it is
// not open. True when the line went out without an error; openedHere tells whether this call
// opened the printer, which a failed test closes again.
bool printerReady(bool* openedHere = nullptr);

}  // namespace vexa::platform
