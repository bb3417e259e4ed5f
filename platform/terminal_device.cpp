// The terminal device: termios raw mode, the alternate screen, poll() driven key reading,
// one write per frame, and a restore that runs on every way out, signals included.
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/child_groups.h"
#include "platform/graphics_encoders.h"
#include "platform/terminal_charset.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_scrolling.h"
#include "platform/vector_writer.h"
#include "platform/write_all.h"

namespace vexa::platform {

namespace {

// ---------------------------------------------------------------------------------------
// State shared with the signal handlers

// Alternate screen (saving the cursor), cursor hidden, autowrap off (so that writing the
// bottom-right cell can never scroll), attributes reset, screen cleared.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
// The way back: ASCII shifted in and the margins reset (a frame cut short may have left the
// line-drawing set in or a scrolling region set), attributes reset, autowrap on, cursor
// shown, normal screen and cursor back.
constexpr std::string_view kLeaveScreen = "\x0f\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Everything the signal handlers touch: file descriptors fixed while the device is open,
// the two termios settings, and flags.
struct Shared {
  int in = -1;
  int out = -1;
  termios saved{};  // as found at open: every restore goes back to this
  termios raw{};
  volatile sig_atomic_t active = 0;     // raw mode and the alternate screen are in force
  volatile sig_atomic_t wanted = 0;     // the program wants them (not while suspended)
  volatile sig_atomic_t rawOnly = 0;    // suspended, but raw while readKey waits
  volatile sig_atomic_t suspended = 0;  // a command has the terminal
  volatile sig_atomic_t stale = 0;      // continued after a stop: repaint whole
  volatile sig_atomic_t resized = 0;
  int wakeRead = -1;  // self-pipe: a handler writes, poll() wakes
  volatile sig_atomic_t wakeWrite = -1;
};
Shared g;
TerminalDevice* g_device = nullptr;

// True unless another process group owns the terminal. A terminal that is not our
// controlling one (no job control applies to it) counts as ours.
bool inForeground() {
  const pid_t owner = ::tcgetpgrp(g.in);
  return owner < 0 || owner == ::getpgrp();
}

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Blocks the ending signals, the stop and continue signals and SIGTTOU for its lifetime.
// Every change of the terminal's mode runs under one, so that no handler can find the mode
// half changed: raw mode set but not yet recorded in the flags, or the flags cleared before
// the settings are back. (The crash signals cannot be held off; for them the flags are
// ordered instead: set before the first change, cleared after the last restore step, so a
// restore in between only repeats harmless steps.) Async-signal-safe. Blocking SIGTTOU also
// lets a process in the background restore instead of stopping.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kEndSignals) sigaddset(&held, sig);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigaddset(&held, SIGTTOU);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Raw mode and the screen. Async-signal-safe.
void enterTerminal() {
  SignalsHeld held;
  g.active = 1;  // first: from here on, any way out restores
  ::tcsetattr(g.in, TCSANOW, &g.raw);
  writeAll(g.out, kEnterScreen);
}

// Gives the terminal back as it was found. Async-signal-safe and idempotent.
void leaveTerminal() {
  SignalsHeld held;
  if (!g.active && !g.rawOnly) return;
  if (g.active) writeAll(g.out, kLeaveScreen);
  ::tcsetattr(g.in, TCSANOW, &g.saved);
  g.active = 0;  // last: only now is nothing left to restore
}

void wake() {
  const int fd = g.wakeWrite;
  if (fd < 0) return;
  const char c = 0;
  const ssize_t n = ::write(fd, &c, 1);  // a full pipe already wakes poll()
  (void)n;
}

// After a stop: take the terminal back if the program wants it and owns the foreground
// (touching the terminal from the background would stop the process again).
void takeBackAfterContinue() {
  if (inForeground()) {
    if (g.wanted && !g.active)
      enterTerminal();
    else if (g.rawOnly)
      ::tcsetattr(g.in, TCSANOW, &g.raw);
  }
  g.stale = 1;
  wake();
}

// ---------------------------------------------------------------------------------------
// Signal handlers

struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

bool isCrashSignal(int sig) {
  for (int s : kCrashSignals) {
    if (s == sig) return true;
  }
  return false;
}

// Ending and crash signals: restore, then let the signal do what it did before the device
// was opened (normally: end the process, so its exit status tells the truth). An ending
// signal is always raised again, whoever sent it (the kernel's hang-up comes with SI_KERNEL).
// A fault caught here happens again when the handler returns; a crash signal that was sent
// (kill, raise, abort) is raised again. While a command has the terminal, the keyboard's
// SIGINT and SIGQUIT are for the command alone.
void onFatalSignal(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (g.suspended && (sig == SIGINT || sig == SIGQUIT)) return;
  signalChildGroups(sig == SIGHUP ? SIGHUP : SIGTERM);  // the commands end with the program
  leaveTerminal();
  struct sigaction previous = g_previous[sig];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  sigaction(sig, &previous, nullptr);
  if (!isCrashSignal(sig) || !info || info->si_code <= 0) raise(sig);
  errno = savedErrno;
}

void installStopHandler();

// A stop request (^Z is a key in raw mode, so this comes from kill): restore, stop for real,
// and on continuing take the terminal back.
void onStop(int) {
  const int savedErrno = errno;
  leaveTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until continued
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  installStopHandler();
  takeBackAfterContinue();
  errno = savedErrno;
}

// Continued after a stop the program could not see (SIGSTOP).
void onContinue(int) {
  const int savedErrno = errno;
  takeBackAfterContinue();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  g.resized = 1;
  wake();
  errno = savedErrno;
}

void install(int sig, void (*handler)(int), int blocked) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  if (blocked) sigaddset(&sa.sa_mask, blocked);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void installStopHandler() { install(SIGTSTP, onStop, SIGCONT); }

void installHandlers() {
  auto remember = [](int sig) {
    sigaction(sig, nullptr, &g_previous[sig]);
    g_installed[sig] = true;
  };
  for (int sig : kEndSignals) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: keep it so
    remember(sig);
    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(sig, &sa, nullptr);
  }
  for (int sig : kCrashSignals) {
    remember(sig);
    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(sig, &sa, nullptr);
  }
  remember(SIGTSTP);
  if (g_previous[SIGTSTP].sa_handler != SIG_IGN) installStopHandler();
  remember(SIGCONT);
  install(SIGCONT, onContinue, SIGTSTP);
  remember(SIGWINCH);
  install(SIGWINCH, onResize, 0);
  remember(SIGPIPE);
  signal(SIGPIPE, SIG_IGN);  // a closed pipe is an error return, not the end of the program
}

void uninstallHandlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
}

std::terminate_handler g_previousTerminate = nullptr;

void onTerminate() {
  leaveTerminal();
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

void onExit() { leaveTerminal(); }

// cfmakeraw, spelled out: no signals from ^C ^Z ^\, no flow control from ^S ^Q, no ^V ^O,
// no line editing, no CR -> LF, no output processing, 8-bit bytes one at a time.
termios makeRaw(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The notice shown while the terminal is too small, folded at blanks to `width` columns.
std::vector<std::string> sizeNotice(int columns, int rows, int width) {
  const std::string text = "Vexa needs a terminal of at least 80 x 25; this one is " +
                           std::to_string(columns) + " x " + std::to_string(rows) + ".";
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& l : lines) {
    if (static_cast<int>(l.size()) > width) l.resize(static_cast<std::size_t>(width));
  }
  return lines;
}

// While suspended, readKey still needs single keys without echo: raw mode for the wait only.
struct RawWhileSuspended {
  RawWhileSuspended() : on(!g.wanted) {
    if (!on) return;
    SignalsHeld held;
    g.rawOnly = 1;
    ::tcsetattr(g.in, TCSANOW, &g.raw);
  }
  ~RawWhileSuspended() {
    if (!on) return;
    SignalsHeld held;
    ::tcsetattr(g.in, TCSANOW, &g.saved);
    g.rawOnly = 0;
  }
  RawWhileSuspended(const RawWhileSuspended&) = delete;
  RawWhileSuspended& operator=(const RawWhileSuspended&) = delete;
  bool on;
};

const char* pictureFileName(PictureFile file) {
  switch (file) {
    case PictureFile::Svg: return "SVG";
    case PictureFile::Pdf: return "PDF";
    case PictureFile::Png:
    case PictureFile::None: break;
  }
  return "PNG";
}

// Writes picture to the file VEXA_GRAPHICS names, if any; false when it could not be written. A
// vector file waits for a picture that holds a graph's lines: the picture is handed over before
// the first line too, when the graph's colours are set.
bool writePictureFile(const Framebuffer& picture, PictureFile file, const std::string& path) {
  switch (file) {
    case PictureFile::None: return true;
    case PictureFile::Png: return writePng(picture, path);
    case PictureFile::Svg:
    case PictureFile::Pdf:
      if (picture.page.lines.empty()) return true;
      return writeVector(picture, file == PictureFile::Svg ? VectorFormat::Svg : VectorFormat::Pdf,
                         PageColours::Paper, path);
  }
  return true;
}

// What the standard error stream hears when a picture could not be written to path.
std::string pictureFileFailure(PictureFile file, const std::string& path) {
  const std::string kind = pictureFileName(file);
  if (file == PictureFile::Png && !canWritePng())
    return "vexa: this build cannot write PNG files; no graph went to " + path + "\n";
  if (file != PictureFile::Png && !canWriteVector())
    return "vexa: " + kind + " files cannot be written (" + vectorWriterMissing() +
           "); no graph went to " + path + "\n";
  return "vexa: could not write the graph to the " + kind + " file " + path + "\n";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The device

TerminalDevice::TerminalDevice(OutputStyle style, int colourCount)
    : decoder_(escDelayFromEnvironment(), shiftFunctionKeysFrom23(std::getenv("TERM"))),
      probe_(graphicsChoiceFromEnvironment(), hintsFromEnvironment()),
      style_(style),
      colourCount_(colourCount),
      startNs_(monotonicNs()) {}

TerminalDevice::~TerminalDevice() {
  if (g.active) {
    // Replies still on their way would land in the shell as typed text: wait for them (at
    // most until the probe's deadline), and take any picture off the terminal.
    drainReplies();
    if (pictureShown_) writeAll(g.out, clearGraphics(shownForm_));
  }
  g.wanted = 0;
  g.suspended = 0;
  leaveTerminal();
  uninstallHandlers();
  // Said only now, on the normal screen: while graphs are shown nothing else can say it.
  if (pictureFileFailed_) {
    const std::string message = pictureFileFailure(probe_.pictureFile(), probe_.picturePath());
    std::fputs(message.c_str(), stderr);
  }
  const int wakeWrite = g.wakeWrite;
  g.wakeWrite = -1;
  ::close(wakeWrite);
  ::close(g.wakeRead);
  g.wakeRead = -1;
  g_device = nullptr;
}

std::unique_ptr<TerminalDevice> openTerminalOn(int inFd, int outFd, std::string& error) {
  if (g_device) {
    error = "the terminal is already in use";
    return nullptr;
  }
  if (!::isatty(inFd) || !::isatty(outFd)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  termios found{};
  if (::tcgetattr(inFd, &found) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return nullptr;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  g.in = inFd;
  g.out = outFd;
  g.saved = found;
  g.raw = makeRaw(found);
  g.wakeRead = pipeFds[0];
  g.wakeWrite = pipeFds[1];
  g.stale = 0;
  g.resized = 0;
  g.suspended = 0;

  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(onExit);
    g_previousTerminate = std::set_terminate(onTerminate);
  }

  const ColourSetup colours = coloursFromEnvironment();
  const OutputStyle style{colours.mode, charsetFromEnvironment(), scrollingFromEnvironment()};
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(style, colours.count));
  g_device = device.get();
  installHandlers();
  g.wanted = 1;
  // TCSANOW, not TCSAFLUSH: keys typed before start-up stay queued for the program.
  enterTerminal();
  device->readSize();
  device->startProbe();
  return device;
}

std::unique_ptr<TerminalDevice> openTerminal(std::string& error) {
  return openTerminalOn(STDIN_FILENO, STDOUT_FILENO, error);
}

void TerminalDevice::readSize() {
  winsize ws{};
  if (::ioctl(g.out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
    // The pixel size, where the terminal fills it in; a multiplexer makes one up.
    pixelWidth_ = probe_.multiplexer() ? 0 : ws.ws_xpixel;
    pixelHeight_ = probe_.multiplexer() ? 0 : ws.ws_ypixel;
  } else {
    columns_ = kScreenColumns;
    rows_ = kScreenRows;
    pixelWidth_ = pixelHeight_ = 0;
  }
}

bool TerminalDevice::tooSmall() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }

// Acts on what the signal handlers noted: a resize or a continue means a new size and
// unknown content, so the last presented screen (or the size notice) is painted whole.
void TerminalDevice::service() {
  char drain[64];
  while (::read(g.wakeRead, drain, sizeof drain) > 0) {
  }
  if (g.resized || g.stale) {
    g.resized = 0;
    g.stale = 0;
    // What was typed before the new size is seen was typed at the notice.
    if (keysUnseen()) {
      takeWaitingInput();
      dropUnseenKeys();
    }
    readSize();
    stale_ = true;
    pictureShown_ = false;  // the terminal's content is unknown: the picture goes on afresh
  }
  if (!stale_ || !g.active) return;
  if (inGraphics_)
    drawPicture();
  else
    repaint();
}

void TerminalDevice::repaint() {
  stale_ = false;
  view_.valid = false;
  view_.columns = columns_;
  view_.rows = rows_;
  if (tooSmall()) {
    showSizeNotice();
    return;
  }
  writeAll(g.out, renderFrame(view_, want_, style_));
}

// The notice on the whole terminal in the screen's colours: grey on the screen's black, every
// cell written (not every terminal clears in the current background colour).
void TerminalDevice::showSizeNotice() {
  std::string out = "\x1b[?25l";
  out += sgrFor(kBlackAttr, style_.colours);
  out += "\x1b[2J";
  const std::vector<std::string> lines = sizeNotice(columns_, rows_, columns_);
  for (int row = 0; row < rows_; ++row) {
    std::string line = static_cast<std::size_t>(row) < lines.size() ? lines[row] : "";
    line.resize(static_cast<std::size_t>(columns_), ' ');
    out += "\x1b[" + std::to_string(row + 1) + ";1H" + line;
  }
  writeAll(g.out, out);
}

void TerminalDevice::present(const ScreenBuffer& screen) {
  want_ = screen;
  service();
  if (!g.active || tooSmall() || inGraphics_) return;
  const std::string frame = renderFrame(view_, want_, style_);
  writeAll(g.out, frame);
}

bool TerminalDevice::keysUnseen() const { return g.active && tooSmall(); }

// A key typed while the terminal shows the size notice would act on a screen the user cannot
// see: it is dropped with a beep.
void TerminalDevice::dropUnseenKeys() {
  if (!keysUnseen()) return;
  while (decoder_.hasKey()) {
    decoder_.nextKey();
    beep();
  }
}

[[noreturn]] static void terminalGone() {
  g.wanted = 0;
  leaveTerminal();
  endProgram(1);
}

void TerminalDevice::readAvailable() {
  char buf[512];
  const ssize_t n = ::read(g.in, buf, sizeof buf);
  if (n > 0) {
    // While a command has the terminal, keys typed between our reads pass the terminal's own
    // line editing, which turns Enter into a line feed: typed ahead of a prompt, it is still
    // the Enter that ends the line.
    if (g.suspended && (g.saved.c_iflag & ICRNL) != 0) std::replace(buf, buf + n, '\n', '\r');
    takeBytes(buf, static_cast<std::size_t>(n));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  terminalGone();  // end of file or an error: the terminal has hung up
}

// Acts on what poll() reported for the terminal: bytes are read (even beside a hang-up, so
// that the last keys are not lost); a hang-up or error without bytes, or a descriptor that
// is no longer open, is the end of the terminal, never something to poll again.
void TerminalDevice::takeInput(short revents) {
  if (revents & POLLNVAL) terminalGone();
  if (revents & POLLIN) {
    readAvailable();
    return;
  }
  if (revents & (POLLHUP | POLLERR)) terminalGone();
}

// poll() itself failing for any reason but a signal is the end of the terminal too.
static void checkPoll(int result) {
  if (result < 0 && errno != EINTR && errno != EAGAIN) terminalGone();
}

bool TerminalDevice::waitForInput(int timeoutMs) {
  pollfd fds[2] = {{g.in, POLLIN, 0}, {g.wakeRead, POLLIN, 0}};
  const int n = ::poll(fds, 2, timeoutMs);
  checkPoll(n);
  if (n == 0) return false;
  if (n > 0) takeInput(fds[0].revents);
  return true;
}

Key TerminalDevice::readKey() {
  RawWhileSuspended raw;
  for (;;) {
    service();
    dropUnseenKeys();
    if (decoder_.hasKey()) return decoder_.nextKey();
    // Wait for bytes; when an unfinished sequence is pending, only until its Esc timeout.
    if (!waitForInput(decoder_.msUntilTimeout(nowMs()))) decoder_.timeout(nowMs());
  }
}

void TerminalDevice::takeWaitingInput() {
  for (int i = 0; i < 16; ++i) {
    pollfd p{g.in, POLLIN, 0};
    const int n = ::poll(&p, 1, 0);
    checkPoll(n);
    if (n <= 0) break;
    takeInput(p.revents);
  }
}

bool TerminalDevice::keyWaiting() {
  service();
  takeWaitingInput();
  // The start of a sequence is a key on its way (a lone Esc is one only once the Esc delay has
  // passed without more): its rest or that delay is awaited, so that the answer is not no for
  // a key pressed already.
  while (decoder_.pending() && !decoder_.hasKey()) {
    if (!waitForInput(decoder_.msUntilTimeout(nowMs()))) decoder_.timeout(nowMs());
  }
  dropUnseenKeys();
  return decoder_.hasKey();
}

void TerminalDevice::beep() { writeAll(g.out, "\a"); }

void TerminalDevice::delay(int ms) {
  const std::int64_t end = nowMs() + ms;
  for (;;) {
    service();
    const std::int64_t left = end - nowMs();
    if (left <= 0) return;
    pollfd p{g.wakeRead, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
}

std::int64_t TerminalDevice::nowMs() { return (monotonicNs() - startNs_) / 1000000; }

void TerminalDevice::suspend() {
  if (!g.wanted) return;
  drainReplies();  // in the normal mode they would be echoed and read by the command
  g.wanted = 0;
  g.suspended = 1;
  leaveTerminal();
}

void TerminalDevice::resume() {
  if (g.wanted) return;
  g.suspended = 0;
  g.wanted = 1;
  if (inForeground()) enterTerminal();  // else the continue that brings us forward does it
  readSize();
  stale_ = true;
  pictureShown_ = false;
  service();
}

// ---------------------------------------------------------------------------------------
// Graphics

// The queries go out at start-up without waiting for their answers, which the key decoder
// picks up with the keys; by the first graph they are usually long in.
void TerminalDevice::startProbe() {
  if (probe_.queries().empty()) return;
  writeAll(g.out, probe_.queries());
  probeDeadlineMs_ = nowMs() + kGraphicsProbeMs;
  decoder_.expectReplies(probeDeadlineMs_ + kLateReplyMs);
}

void TerminalDevice::takeBytes(const char* bytes, std::size_t n) {
  decoder_.feed(std::string_view(bytes, n), nowMs());
  while (decoder_.hasReply()) probe_.take(decoder_.nextReply());
}

// At the end: reads what comes until the terminal has answered or the probe's time is up,
// quietly giving up on any error (a destructor cannot end the program).
void TerminalDevice::drainReplies() noexcept {
  while (!probe_.answered()) {
    const std::int64_t left = probeDeadlineMs_ - nowMs();
    if (left <= 0) return;
    pollfd p{g.in, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0 || !(p.revents & POLLIN)) return;
    char buf[512];
    const ssize_t n = ::read(g.in, buf, sizeof buf);
    if (n <= 0) return;
    takeBytes(buf, static_cast<std::size_t>(n));
  }
}

// Reads input until the terminal has answered the queries or their time is up. Keys typed
// meanwhile are kept for readKey.
void TerminalDevice::settleProbe() {
  while (!probe_.answered() && g.active) {
    const std::int64_t left = probeDeadlineMs_ - nowMs();
    if (left <= 0) break;
    waitForInput(static_cast<int>(left));
  }
  // An answer that is here already counts, however late it is asked for: only the waiting
  // for one ends at the deadline.
  if (!probe_.answered() && g.active) takeWaitingInput();
}

GraphicsForm TerminalDevice::graphicsForm() {
  settleProbe();
  return probe_.form();
}

void TerminalDevice::presentGraphics(const Framebuffer& picture) {
  // The kernel hands over after each palette or background change, often twice in a row with
  // the same result: a picture the terminal shows already is not encoded and sent again.
  if (inGraphics_ && pictureShown_ && !stale_ && picture == picture_) return;
  picture_ = picture;
  if (!writePictureFile(picture, probe_.pictureFile(), probe_.picturePath()))
    pictureFileFailed_ = true;
  inGraphics_ = true;
  stale_ = true;
  service();  // draws it now, or when the terminal is back (after a stop or a command)
}

// Draws the picture over the whole terminal in the chosen form (character art when this
// build has no encoder for it), and forgets what the text screen showed.
void TerminalDevice::drawPicture() {
  stale_ = false;
  GraphicsForm form = graphicsForm();
  CellArea area{0, 0, columns_, rows_, 0, 0};
  if (pixelWidth_ > 0 && pixelHeight_ > 0) {
    area.cellWidth = pixelWidth_ / columns_;
    area.cellHeight = pixelHeight_ / rows_;
  } else {
    probe_.cellPixels(columns_, rows_, area.cellWidth, area.cellHeight);
  }
  std::string bytes = encodeGraphics(form, picture_, area, style_);
  if (bytes.empty()) {
    form = GraphicsForm::Text;
    bytes = encodeGraphics(form, picture_, area, style_);
  }
  std::string out;
  if (!pictureShown_ || shownForm_ != form) {
    if (pictureShown_) out += clearGraphics(shownForm_);
    out += "\x1b[?25l";
    out += sgrFor(kBlackAttr, style_.colours);
    out += "\x1b[2J";
  }
  out += bytes;
  writeAll(g.out, out);
  pictureShown_ = true;
  shownForm_ = form;
  view_.valid = false;
}

void TerminalDevice::endGraphics() {
  if (inGraphics_ && pictureShown_ && g.active) writeAll(g.out, clearGraphics(shownForm_));
  inGraphics_ = false;
  pictureShown_ = false;
  stale_ = true;  // the next present shows the text screen whole
}

}  // namespace vexa::platform
