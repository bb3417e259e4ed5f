// The console layer over the attached device: buffer, window output, colours and keys.
#include "screen/console.h"
#include "platform/keys.h"

#include <cassert>
#include <filesystem>
#include <fstream>

namespace vexa::screen {

// Keeps an 80 x 25 grid of cells, a text window with its cursor, and a current attribute as shared
// state, and turns window output into cell writes. The display changes when present() hands the
// grid to the attached device; readKey, keyWithin and delay do that on each call, keyPressed at a
// limited rate. attachDevice has to run first, because the device pointer starts null. writeAt
// addresses cells directly and leaves the cursor alone, while writeChar moves it, wraps and
// scrolls.
bool monochrome = false;
std::uint8_t startupAttr = 0x07;
std::uint8_t textAttr = 0x07;

namespace {

// Not owned: whoever calls attachDevice must keep the device alive while the console uses it.
platform::Device* g_device = nullptr;
ScreenBuffer g_screen;
// Window edges are 1-based and inclusive, the cursor in g_screen is 0-based and absolute, hence
// the many - 1 terms. With left = 10, window column 3 is cell column 11.
Window g_window;

// A long computation polls the keyboard far more often than a terminal can show frames, and
// must never wait on it: a poll presents only when the last frame is at least this old (about
// 60 frames a second, on the device's clock). Waiting for a key, a delay and present() itself
// always present, so the last frame of a computation is always seen.
constexpr std::int64_t kPollFrameMs = 16;
bool g_presented = false;  // a frame has gone to this device
std::int64_t g_lastFrameMs = 0;

constexpr int kCols = platform::kScreenColumns;
constexpr int kRows = platform::kScreenRows;

// Does no bounds check. writeAt tests onScreen first; window output relies on the window lying on
// the screen, which setWindow ensures.
Cell& cellAt(int col0, int row0) { return g_screen.cells[row0][col0]; }

bool onScreen(int col0, int row0) { return col0 >= 0 && col0 < kCols && row0 >= 0 && row0 < kRows; }

// Blanks columns left..right (1-based, inclusive) of screen row (1-based).
void blankRow(int row, int left, int right) {
  for (int c = left; c <= right; ++c) cellAt(c - 1, row - 1) = {' ', textAttr};
}

// Copies just the window's columns, so cells beside the window stay as they are when it scrolls.
void copyRow(int from, int to) {
  for (int c = g_window.left; c <= g_window.right; ++c)
    cellAt(c - 1, to - 1) = cellAt(c - 1, from - 1);
}

void scrollWindowUp() {
  // Runs from the top so that each row is read before it is overwritten.
  for (int r = g_window.top; r < g_window.bottom; ++r) copyRow(r + 1, r);
  blankRow(g_window.bottom, g_window.left, g_window.right);
}

// The cursor brought into the window, as window output needs it there.
void clampCursorToWindow() {
  // hideCursor parks the row at 25, outside the grid; output after that lands in the window's
  // bottom row.
  int& c = g_screen.cursorCol;
  int& r = g_screen.cursorRow;
  if (c < g_window.left - 1) c = g_window.left - 1;
  if (c > g_window.right - 1) c = g_window.right - 1;
  if (r < g_window.top - 1) r = g_window.top - 1;
  if (r > g_window.bottom - 1) r = g_window.bottom - 1;
}

void newLine() {
  if (g_screen.cursorRow + 1 > g_window.bottom - 1)
    scrollWindowUp();
  else
    ++g_screen.cursorRow;
}

}  // namespace

// ---- Device ----

void attachDevice(platform::Device& device) {
  g_device = &device;
  g_window = Window{};
  textAttr = startupAttr;
  for (auto& row : g_screen.cells)
    for (auto& cell : row) cell = {' ', startupAttr};
  g_screen.cursorCol = 0;
  g_screen.cursorRow = 0;
  // Makes the next keyPressed present at once instead of comparing with a time from the previous
  // device's clock.
  g_presented = false;
}

platform::Device& device() {
  assert(g_device != nullptr && "console used before a device was attached");
  return *g_device;
}

ScreenBuffer& screen() { return g_screen; }

void present() {
  device().present(g_screen);
  g_presented = true;
  // Taken after the device has shown the frame, so the time spent showing it does not count
  // towards the poll interval.
  g_lastFrameMs = device().nowMs();
}

// ---- Screen and colours ----

bool isColour() { return !monochrome && device().colourCount() >= 8; }

void setColour(int attr) {
  if (!isColour()) {
    // Tested from the highest range down: 0x4E becomes 0x70 and 0x0E becomes 0x0F.
    if (attr >= 16)
      attr = 0x70;
    else if (attr >= 8)
      attr = 0x0F;
    else if (attr >= 1)
      attr = 0x07;
  }
  textAttr = static_cast<std::uint8_t>(attr);
}

void writeAt(std::string_view text, int col, int row) {
  const int row0 = g_window.top - 1 + row - 1;
  int col0 = g_window.left - 1 + col - 1;
  if (text.size() > 80) text = text.substr(0, 80);
  for (char ch : text) {
    if (onScreen(col0, row0)) cellAt(col0, row0) = {static_cast<std::uint8_t>(ch), textAttr};
    // Advances for off-screen characters too, so a text that starts left of the screen still shows
    // its tail in the right cells.
    ++col0;
  }
}

void hideCursor() {
  g_screen.cursorCol = 0;
  g_screen.cursorRow = kRows;  // one row below the screen
}

void setWindow(int left, int top, int right, int bottom) {
  // A rectangle off the screen or inside out leaves window and cursor unchanged. This keeps the
  // row and column loops inside the grid.
  if (left < 1 || top < 1 || right > kCols || bottom > kRows || left > right || top > bottom)
    return;
  g_window = {left, top, right, bottom};
  g_screen.cursorCol = left - 1;
  g_screen.cursorRow = top - 1;
}

Window currentWindow() { return g_window; }

void gotoXY(int col, int row) {
  const int col0 = g_window.left - 1 + col - 1;
  const int row0 = g_window.top - 1 + row - 1;
  // Positions outside the window are ignored, as the console has always done.
  if (col < 1 || row < 1 || col0 > g_window.right - 1 || row0 > g_window.bottom - 1) return;
  g_screen.cursorCol = col0;
  g_screen.cursorRow = row0;
}

// These can report a place outside the window: after hideCursor with the full window, whereY gives
// 26.
int whereX() { return g_screen.cursorCol - (g_window.left - 1) + 1; }
int whereY() { return g_screen.cursorRow - (g_window.top - 1) + 1; }

void writeChar(char c) {
  clampCursorToWindow();
  switch (c) {
    case '\r': g_screen.cursorCol = g_window.left - 1; return;
    // Keeps the column, so starting a fresh line takes '\r' as well.
    case '\n': newLine(); return;
    case '\b':
      if (g_screen.cursorCol > g_window.left - 1) --g_screen.cursorCol;
      return;
    case '\a': beep(); return;
    default: break;
  }
  cellAt(g_screen.cursorCol, g_screen.cursorRow) = {static_cast<std::uint8_t>(c), textAttr};
  // The wrap follows the write immediately, so filling the window's bottom right cell already
  // scrolls it.
  if (++g_screen.cursorCol > g_window.right - 1) {
    g_screen.cursorCol = g_window.left - 1;
    newLine();
  }
}

void writeText(std::string_view text) {
  for (char c : text) writeChar(c);
}

void clearWindow() {
  for (int r = g_window.top; r <= g_window.bottom; ++r) blankRow(r, g_window.left, g_window.right);
  g_screen.cursorCol = g_window.left - 1;
  g_screen.cursorRow = g_window.top - 1;
}

void clearToEol() {
  clampCursorToWindow();
  blankRow(g_screen.cursorRow + 1, g_screen.cursorCol + 1, g_window.right);
}

void writeRowFrom(std::string_view text, int col, int row) {
  writeAt(text, col, row);
  const int end = col + static_cast<int>(text.size());
  // Without this return, gotoXY would ignore the column past the edge and clearToEol would blank
  // from the old cursor position.
  if (end > g_window.right - g_window.left + 1) return;
  gotoXY(end, row);
  clearToEol();
}

void insertLine() {
  clampCursorToWindow();
  const int row = g_screen.cursorRow + 1;
  // Runs from the bottom, opposite to deleteLine, or the cursor row would be copied over all rows
  // below it.
  for (int r = g_window.bottom; r > row; --r) copyRow(r - 1, r);
  blankRow(row, g_window.left, g_window.right);
}

void deleteLine() {
  clampCursorToWindow();
  const int row = g_screen.cursorRow + 1;
  for (int r = row; r < g_window.bottom; ++r) copyRow(r + 1, r);
  blankRow(g_window.bottom, g_window.left, g_window.right);
}

void scrollArea(int left, int top, int right, int bottom, bool down) {
  // Narrowing the window confines the line insert or delete to the rectangle, and the cursor on
  // its first row makes the whole rectangle move.
  setWindow(left, top, right, bottom);
  gotoXY(1, 1);
  if (down)
    insertLine();
  else
    deleteLine();
  setWindow(1, 1, 80, 25);
}

void clearScreen(std::uint8_t attr) {
  // Window and attribute must be set before clearWindow, which blanks with both.
  g_window = Window{};
  textAttr = attr;
  clearWindow();
  gotoXY(1, 24);
}

// ---- Keys and time ----

platform::Key readKey() {
  present();
  return device().readKey();
}

bool keyPressed() {
  // Before the first frame the stored time means nothing, so it is not consulted. After a frame at
  // 1000 ms, polls up to 1015 ms skip drawing.
  if (!g_presented || device().nowMs() - g_lastFrameMs >= kPollFrameMs) present();
  return device().keyWaiting();
}

bool keyWithin(int ms) {
  present();
  return device().waitForKey(ms);
}

void waitAnyKey() {
  writeText("Any key to return..");
  readKey();
  gotoXY(1, whereY());
  clearToEol();
}

char readYesNo() {
  for (;;) {
    const platform::Key k = platform::upperCase(readKey());
    if (k == platform::Key{'Y'} || k == platform::Key{'N'}) return static_cast<char>(k.ch);
  }
}

std::string readLine() {
  std::string line;
  // Leaves the last column free, so the echo cannot wrap or scroll. With the right edge at 80 and
  // the cursor in cell column 10, 69 characters fit, in cells 10 to 78.
  const int room = g_window.right - g_screen.cursorCol - 1;
  for (;;) {
    const std::uint8_t c = readKey().ch;  // an extended key is 0, which is never typed
    if (c == '\r') return line;
    if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        // Steps back, overwrites the character with a blank, and steps back again.
        writeText("\b \b");
      }
    } else if (c >= ' ' && c != 0x7f && static_cast<int>(line.size()) < room) {
      line += static_cast<char>(c);
      writeChar(static_cast<char>(c));
    }
  }
}

void beep() { device().beep(); }

void delay(int ms) {
  present();
  device().delay(ms);
}

// ---- Small utilities ----

bool fileExists(std::string_view name) {
  if (name.empty()) return false;
  const std::filesystem::path path{std::string(name)};
  std::error_code ec;
  // Some systems let a directory be opened as a stream, so it is ruled out first; the error code
  // overload reports failure without throwing.
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return in.is_open();
}

std::string rightAligned(std::string_view text, std::size_t width) {
  // The sizes are unsigned, so subtracting for a longer text would wrap to a huge count.
  std::string out(text.size() < width ? width - text.size() : 0, ' ');
  out += text;
  return out;
}

std::string cutMarked(std::string text, std::size_t width) {
  if (text.size() > width) {
    text.resize(width);
    // The mark takes the last kept place: 12 characters cut to 8 show 7 and the mark. At width 0
    // there is no last character to replace.
    if (width > 0) text.back() = '\xAF';
  }
  return text;
}

}  // namespace vexa::screen
