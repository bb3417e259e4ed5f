// The teletype view of the console while a command has the terminal: the cursor's line as the
// terminal's current line, sent only when it changed, and the lines the console ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include "platform/headless_device.h"
#include "platform/teletype_device.h"

namespace vexa::platform {
namespace {

ScreenBuffer screenWith(int row, const std::string& text, int cursorCol) {
  ScreenBuffer screen{};
  for (std::size_t i = 0; i < text.size(); ++i)
    screen.cells[row][i] = {static_cast<std::uint8_t>(text[i]), 0x1E};
  screen.cursorRow = row;
  screen.cursorCol = cursorCol;
  return screen;
}

TEST(Teletype, TheCursorsLineAsTheTerminalsLine) {
  EXPECT_EQ(teletypeLine(screenWith(23, "/home >ls   ", 9)), "\r/home >ls\x1b[K\r\x1b[9C");
  EXPECT_EQ(teletypeLine(screenWith(0, "\xC9\xCD x", 0)), "\r\xE2\x95\x94\xE2\x95\x90 x\x1b[K\r");
  EXPECT_EQ(teletypeLine(screenWith(24, "", 0)), "\r\x1b[K\r");
  ScreenBuffer hidden = screenWith(3, "x", 0);
  hidden.cursorRow = kScreenRows;
  EXPECT_EQ(teletypeLine(hidden), "");
}

// What the device wrote to a pipe.
std::string drain(int fd) {
  std::string out;
  char chunk[256];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    out.append(chunk, static_cast<std::size_t>(n));
  return out;
}

TEST(Teletype, SendsChangesAndEndsLines) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  HeadlessDevice inner({{'k', 0}});
  TeletypeDevice teletype(inner, fds[1]);
  const ScreenBuffer prompt = screenWith(24, "/ >", 3);
  teletype.present(prompt);
  teletype.present(prompt);  // unchanged: nothing sent
  EXPECT_EQ(drain(fds[0]), "\r/ >\x1b[K\r\x1b[3C");
  teletype.commitLine(prompt);
  EXPECT_EQ(drain(fds[0]), "\r\n");
  teletype.commitLine(screenWith(24, "Dos error 2.", 12));
  EXPECT_EQ(drain(fds[0]), "\rDos error 2.\x1b[K\r\x1b[12C\r\n");
  teletype.newLine();
  EXPECT_EQ(drain(fds[0]), "\r\n");
  // Keys, time and the colours come from the wrapped device.
  EXPECT_EQ(teletype.readKey().ch, 'k');
  teletype.delay(40);
  EXPECT_EQ(inner.nowMs(), 40);
  EXPECT_EQ(teletype.colourCount(), inner.colourCount());
  EXPECT_EQ(inner.presents(), 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace vexa::platform
