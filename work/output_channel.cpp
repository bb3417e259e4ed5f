// Opening, writing and closing the output channel.
#include "work/output_channel.h"

#include <cerrno>

#include "core/text.h"
#include "fit/problem.h"
#include "platform/host_files.h"
#include "platform/keys.h"
#include "platform/output_wait.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "screen/screen_save.h"
#include "work/main_screen.h"
#include "work/report_output.h"

namespace vexa::work {

// One channel shared by opening, writing and closing, so only one report can use it at a time.
OutputChannel outputChannel;

namespace {

constexpr const char* kPrinterError = "*** Printer access error ***";
constexpr const char* kDiskError = "*** Disk access error ***";

// The room on the message row for a message before "    Any key... ".
constexpr std::size_t kMessageRoom = 79 - 15;

// Keeps a failure from returning 0, which callers would take for CHANNEL_READY, when the library
// call left errno unset.
int errorNumber() { return errno != 0 ? errno : EIO; }

// While the channel keeps the report waiting, a key brings the report's interrupt question.
bool askWhileWaiting(int) { return screen::keyWithin(platform::kWaitStepMs) && askToStop(); }

// The printer's error, with the command's own last line of error output beside it.
void showPrinterError() { showMessage(platform::withPrinterError(kPrinterError, kMessageRoom)); }

int openPrinterChannel() {
  int status = platform::openPrinter();
  // Every printed report starts on a fresh, empty line.
  if (status == 0 && !platform::printerWrite(" \b\r\n")) status = EIO;
  if (status != 0) {
    platform::closePrinter();
    if (!platform::printerAbandoned()) showPrinterError();
    return status;
  }
  outputChannel.isOpen = true;
  return 0;
}

// Asks what to do with an existing report file; returns 'O', 'A' or another (upper-cased) key.
char askAboutExistingFile() {
  screen::setColour(14);
  screen::writeText("File exists.  Overwrite/Append/Cancel?  (O,A,C) :  \b");
  const char answer = core::upperCase(static_cast<char>(screen::readKey().ch));
  clearMessageRow();
  return answer;
}

// A device or a FIFO as the report file: written in place, never asked about or emptied.
int openStreamChannel(const std::string& name) {
  outputChannel.streamFd = platform::openStreamOutput(name);
  if (outputChannel.streamFd < 0) {
    const int status = errorNumber();
    if (status != ECANCELED) showMessage(kDiskError);
    return status;
  }
  outputChannel.fileName = name;
  outputChannel.isOpen = true;
  return 0;
}

int openDiskChannel() {
  const std::string& name = fit::problem.outputFileName;
  switch (platform::fileKind(name)) {
    case platform::FileKind::Stream: return openStreamChannel(name);
    case platform::FileKind::Missing:
    case platform::FileKind::Regular: break;
    default:  // a directory, a disk device, a socket: nothing to write a report into
      showMessage(kDiskError);
      return EPERM;
  }
  char answer = 'O';
  bool exists = false;
  if (std::FILE* probe = std::fopen(name.c_str(), "rb")) {
    std::fclose(probe);
    exists = true;
    answer = askAboutExistingFile();
  }
  if (answer != 'O' && answer != 'A') return kChannelCancelled;
  errno = 0;
  if (answer == 'A') {
    outputChannel.file = std::fopen(name.c_str(), "ab");
  } else if (exists) {
    // Opened for writing without emptying it, so that an access error still shows now.
    outputChannel.file = std::fopen(name.c_str(), "r+b");
    outputChannel.emptyOnFirstWrite = outputChannel.file != nullptr;
    if (outputChannel.file == nullptr) outputChannel.file = std::fopen(name.c_str(), "wb");
  } else {
    outputChannel.file = std::fopen(name.c_str(), "wb");
  }
  if (outputChannel.file == nullptr) {
    const int status = errorNumber();
    showMessage(kDiskError);
    return status;
  }
  outputChannel.fileName = name;
  outputChannel.isOpen = true;
  return 0;
}

}  // namespace

int openOutputChannel() {
  const platform::OutputWaitScope asking(askWhileWaiting);
  outputChannel = OutputChannel{};
  outputChannel.destination = fit::problem.outputDestination;
  screen::gotoXY(1, kMessageRow);
  if (outputChannel.destination == 2) return openPrinterChannel();
  if (outputChannel.destination == 3) return openDiskChannel();
  return kChannelReady;
}

void channelWrite(std::string_view text) {
  if (!outputChannel.isOpen || text.empty()) return;
  const platform::OutputWaitScope asking(askWhileWaiting);
  if (outputChannel.streamFd >= 0) {
    if (!outputChannel.writeFailed && !platform::writeWaiting(outputChannel.streamFd, text)) {
      outputChannel.writeFailed = true;
      outputChannel.abandoned = errno == ECANCELED;
    }
    return;
  }
  if (outputChannel.emptyOnFirstWrite) {
    outputChannel.emptyOnFirstWrite = false;
    outputChannel.file = std::freopen(outputChannel.fileName.c_str(), "wb", outputChannel.file);
  }
  if (outputChannel.destination == 3 && outputChannel.file == nullptr) {
    outputChannel.writeFailed = true;
    return;
  }
  bool ok;
  if (outputChannel.destination == 2)
    ok = platform::printerWrite(text);
  else
    ok = std::fwrite(text.data(), 1, text.size(), outputChannel.file) == text.size();
  if (!ok) outputChannel.writeFailed = true;
}

bool closeOutputChannel() {
  if (!outputChannel.isOpen) return true;
  const platform::OutputWaitScope asking(askWhileWaiting);
  bool ok = !outputChannel.writeFailed;
  // A wait the user gave up ends the output without an error message.
  bool abandoned = false;
  if (outputChannel.destination == 2) {
    ok = platform::closePrinter() == 0 && ok;
    abandoned = platform::printerAbandoned();
  } else if (outputChannel.streamFd >= 0) {
    abandoned = outputChannel.abandoned;
    ok = platform::closeStreamOutput(outputChannel.streamFd) && ok;
    outputChannel.streamFd = -1;
  } else {
    ok = outputChannel.file != nullptr && std::fclose(outputChannel.file) == 0 && ok;
    outputChannel.file = nullptr;
  }
  outputChannel.isOpen = false;
  if (!ok && !abandoned) {
    // The report is on the screen: the message borrows its row 11, emptied, and gives it back.
    screen::ScreenSave shown;
    screen::saveScreen(shown);
    clearMessageRow();
    if (outputChannel.destination == 2)
      showPrinterError();
    else
      showMessage(kDiskError);
    screen::restoreScreenAndFree(shown);
  }
  return ok;
}

}  // namespace vexa::work
