// Opening, writing and closing the output channel.
#include "work/output_channel.h"

#include <cerrno>

#include "fit/problem.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "work/main_screen.h"

namespace vexa::work {

OutputChannel outputChannel;

namespace {

constexpr const char* kPrinterError = "*** Printer access error ***";
constexpr const char* kDiskError = "*** Disk access error ***";

int errorNumber() { return errno != 0 ? errno : EIO; }

int openPrinterChannel() {
  int status = platform::openPrinter();
  // Every printed report starts on a fresh, empty line.
  if (status == 0 && !platform::printerWrite(" \b\r\n")) status = EIO;
  if (status != 0) {
    platform::closePrinter();
    showMessage(kPrinterError);
    return status;
  }
  outputChannel.isOpen = true;
  return 0;
}

// Asks what to do with an existing report file; returns 'O', 'A' or another (upper-cased) key.
char askAboutExistingFile() {
  ui::setColour(14);
  ui::writeText("File exists.  Overwrite/Append/Cancel?  (O,A,C) :  \b");
  const char answer = platform::upperCase(static_cast<char>(ui::readKey().ch));
  clearMessageRow();
  return answer;
}

int openDiskChannel() {
  const std::string& name = fit::problem.outputFileName;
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
  outputChannel = OutputChannel{};
  outputChannel.destination = fit::problem.outputDestination;
  ui::gotoXY(1, kMessageRow);
  if (outputChannel.destination == 2) return openPrinterChannel();
  if (outputChannel.destination == 3) return openDiskChannel();
  return kChannelReady;
}

void channelWrite(std::string_view text) {
  if (!outputChannel.isOpen || text.empty()) return;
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
  bool ok = !outputChannel.writeFailed;
  if (outputChannel.destination == 2) {
    ok = platform::closePrinter() == 0 && ok;
  } else {
    ok = outputChannel.file != nullptr && std::fclose(outputChannel.file) == 0 && ok;
    outputChannel.file = nullptr;
  }
  outputChannel.isOpen = false;
  if (!ok) showMessage(outputChannel.destination == 2 ? kPrinterError : kDiskError);
  return ok;
}

}  // namespace vexa::work
