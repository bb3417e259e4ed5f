// The teletype view of the console on a terminal given away to commands.
#include "platform/teletype_device.h"

#include "platform/cp437.h"
#include "platform/write_all.h"

namespace vexa::platform {

// Mirrors the console's cursor row onto the terminal's current line. teletypeLine builds the
// bytes; present and commitLine send them only when they differ from shown_, and newLine clears
// shown_ because the fresh terminal line shows nothing yet.
std::string teletypeLine(const ScreenBuffer& screen) {
  if (screen.cursorRow < 0 || screen.cursorRow >= kScreenRows) return {};
  const Cell* row = screen.cells[screen.cursorRow];
  int length = kScreenColumns;
  while (length > 0 && row[length - 1].ch == ' ') --length;
  std::string bytes = "\r";
  for (int c = 0; c < length; ++c) bytes += cp437ToUtf8(row[c].ch);
  bytes += "\x1b[K\r";
  // The move is relative to column 0, where the carriage return left the cursor; 0 is skipped
  // because terminals take it as 1.
  if (screen.cursorCol > 0) bytes += "\x1b[" + std::to_string(screen.cursorCol) + "C";
  return bytes;
}

TeletypeDevice::TeletypeDevice(Device& inner, int fd) : inner_(inner), fd_(fd) {}

void TeletypeDevice::present(const ScreenBuffer& screen) {
  std::string line = teletypeLine(screen);
  if (line.empty() || line == shown_) return;
  writeAll(fd_, line);
  shown_ = std::move(line);
}

void TeletypeDevice::commitLine(const ScreenBuffer& screen) {
  const std::string line = teletypeLine(screen);
  if (line != shown_) writeAll(fd_, line);
  newLine();
}

void TeletypeDevice::newLine() {
  writeAll(fd_, "\r\n");
  shown_.clear();
}

}  // namespace vexa::platform
