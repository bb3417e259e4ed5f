// The terminal device on a pseudo-terminal: raw mode, keys, frames, the size notice, giving
// the terminal away and taking it back, and the restore on signals and abnormal ends.
#include "platform/terminal_device.h"

#include "platform/png_writer.h"
#include "platform/vector_writer.h"
#include "tests/platform/pty.h"
#include "tests/support/environment.h"
#include "tests/support/temp_tree.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vexa::platform {
namespace {

using testing::Environment;

constexpr char kAlternateOn[] = "\x1b[?1049h";
constexpr char kAlternateOff[] = "\x1b[?1049l";
constexpr char kCursorOn[] = "\x1b[?25h";

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// True when the terminal was left: the alternate screen switched off after it was last
// switched on, with the cursor shown.
bool leftScreen(const std::string& out) {
  const std::size_t on = out.rfind(kAlternateOn);
  const std::size_t off = out.rfind(kAlternateOff);
  return off != std::string::npos && (on == std::string::npos || off > on) &&
         out.find(kCursorOn, on == std::string::npos ? 0 : on) != std::string::npos;
}

ScreenBuffer screenWith(const std::string& text) {
  ScreenBuffer s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    s.cells[2][i].ch = static_cast<std::uint8_t>(text[i]);
  }
  s.cursorRow = 2;
  s.cursorCol = 0;
  return s;
}

std::string keyText(Key k) { return std::to_string(k.ch) + ":" + std::to_string(k.scan); }

TEST(TerminalDevice, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_EQ(openTerminalOn(fds[0], fds[1], error), nullptr);
  EXPECT_EQ(error, "standard input and output must be a terminal");
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalDevice, RawModeWhileOpenAndTheOldSettingsAfter) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.settings();
  std::string error;
  {
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_TRUE(contains(pty.output(), kAlternateOn));
    const termios raw = pty.settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    std::string second;
    EXPECT_EQ(openTerminalOn(pty.slave(), pty.slave(), second), nullptr);
    EXPECT_EQ(second, "the terminal is already in use");
  }
  EXPECT_TRUE(leftScreen(pty.output()));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

TEST(TerminalDevice, ReadsKeysIncludingTypeAheadAndALoneEsc) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.type("q");  // typed before the program set raw mode: kept
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(keyText(device->readKey()), "113:0");
  EXPECT_FALSE(device->keyWaiting());
  pty.type("\x1b[1;5Da\x03\x13");
  EXPECT_EQ(keyText(device->readKey()), "0:115");
  EXPECT_EQ(keyText(device->readKey()), "97:0");
  EXPECT_EQ(keyText(device->readKey()), "3:46");   // ^C is a key, not a signal
  EXPECT_EQ(keyText(device->readKey()), "19:31");  // ^S is a key, not flow control
  pty.type("\x1b");
  const std::int64_t start = device->nowMs();
  EXPECT_EQ(keyText(device->readKey()), "27:1");
  EXPECT_GE(device->nowMs() - start, 20);  // waited for the rest of a sequence first
}

TEST(TerminalDevice, TheStartOfAKeyIsAKeyWaiting) {
  // A poll that finds a lone Esc, or the first bytes of a sequence, answers yes for the key
  // they make (a search, a listing or a slide show polls and must see it at once). The Esc
  // delay is long enough here for the rest of a sequence to come in a second write.
  Environment env;
  env.set("ESCDELAY", "300");
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_FALSE(device->keyWaiting());
  pty.type("\x1b");
  EXPECT_TRUE(device->keyWaiting());
  EXPECT_EQ(keyText(device->readKey()), "27:1");
  EXPECT_FALSE(device->keyWaiting());
  pty.type("\x1b[1;5");
  std::thread rest([&pty] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pty.type("D");
  });
  EXPECT_TRUE(device->keyWaiting());
  rest.join();
  EXPECT_EQ(keyText(device->readKey()), "0:115");  // Ctrl-Left, not Esc and the rest typed
  EXPECT_FALSE(device->keyWaiting());
}

TEST(TerminalDevice, SendsOnlyChangedCells) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  device->present(screenWith("Hello"));
  EXPECT_TRUE(contains(pty.output(), "Hello"));
  device->present(screenWith("Hello"));
  EXPECT_EQ(pty.output(), "");
  device->present(screenWith("Hallo"));
  EXPECT_EQ(pty.output(), "Ha\r");  // rewriting "H" is cheaper than a move
  device->beep();
  EXPECT_EQ(pty.output(), "\a");
}

TEST(TerminalDevice, CharacterSetFromTheLocale) {
  ScreenBuffer boxes = screenWith("Hello");
  for (int c = 0; c < kScreenColumns; ++c) boxes.cells[0][c].ch = 0xCD;  // a double rule
  boxes.cells[1][0].ch = 0x82;                                           // e acute
  struct Case {
    const char* lang;
    const char* forced;
    bool utf8;
  };
  const Case cases[] = {{"C", nullptr, false},
                        {"C.UTF-8", nullptr, true},
                        {"C", "utf8", true},
                        {"C.UTF-8", "ascii", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + (c.forced ? c.forced : ""));
    Environment env;
    env.set("LC_ALL", c.lang);
    env.set("VEXA_CHARSET", c.forced);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    ASSERT_NE(device, nullptr) << error;
    device->present(boxes);
    device.reset();
    const std::string out = pty.output();
    EXPECT_TRUE(contains(out, "Hello"));
    EXPECT_EQ(contains(out, "\u2550\u2550"), c.utf8);
    EXPECT_EQ(contains(out, "\x0e" + std::string(80, 'q')), !c.utf8);
    if (!c.utf8) {
      for (char b : out) ASSERT_LT(static_cast<unsigned char>(b), 0x80u);
    }
  }
}

TEST(TerminalDevice, TooSmallShowsANoticeAndDropsKeysUntilResized) {
  Pty pty(40, 10);
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  device->present(screenWith("Hello"));
  const std::string notice = pty.output();
  EXPECT_TRUE(contains(notice, "Vexa needs a terminal of at least 80 x")) << notice;
  EXPECT_TRUE(contains(notice, "25; this one is 40 x 10.")) << notice;
  EXPECT_FALSE(contains(notice, "Hello"));
  // In the screen's own black, every cell written, whatever the terminal's colours are.
  const std::string black(sgrFor(kBlackAttr, device->colourMode()));
  EXPECT_TRUE(contains(notice, "\x1b[?25l" + black + "\x1b[2J")) << notice;
  EXPECT_TRUE(contains(notice, "\x1b[10;1H" + std::string(40, ' '))) << notice;
  // A key typed at the notice would act on a screen nobody sees: it is dropped with a beep,
  // also when it is read only once the terminal has its new size.
  pty.type("a");
  EXPECT_FALSE(device->keyWaiting());
  EXPECT_EQ(pty.output(), "\a");
  pty.type("b");
  pty.resize(100, 30);
  raise(SIGWINCH);  // the pseudo-terminal is not ours: deliver the signal by hand
  EXPECT_FALSE(device->keyWaiting());
  const std::string repaint = pty.output();
  EXPECT_TRUE(contains(repaint, "\a"));
  EXPECT_TRUE(contains(repaint, "\x1b[2J"));  // the area beyond 80 x 25 is cleared
  EXPECT_TRUE(contains(repaint, "Hello"));
  pty.type("c");
  EXPECT_EQ(keyText(device->readKey()), "99:0");
}

TEST(TerminalDevice, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.settings();
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  device->present(screenWith("Hello"));
  pty.output();
  device->suspend();
  EXPECT_TRUE(leftScreen(pty.output()));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  device->present(screenWith("World"));  // remembered, not shown
  EXPECT_EQ(pty.output(), "");
  pty.type("z");  // read as a single key, without waiting for a line
  EXPECT_EQ(keyText(device->readKey()), "122:0");
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  // Typed ahead while the command has the terminal, Enter reaches the line as a line feed;
  // it is still read as the Enter it was.
  pty.type("ls\r");
  pollfd line{pty.slave(), POLLIN, 0};  // a whole line is there once the terminal has taken it
  ASSERT_EQ(::poll(&line, 1, 5000), 1);
  EXPECT_EQ(keyText(device->readKey()), "108:0");
  EXPECT_EQ(keyText(device->readKey()), "115:0");
  EXPECT_EQ(keyText(device->readKey()), "13:28");
  device->resume();
  const std::string back = pty.output();
  EXPECT_TRUE(contains(back, kAlternateOn));
  EXPECT_TRUE(contains(back, "World"));
  EXPECT_EQ(pty.settings().c_lflag & ICANON, 0u);
}

// A terminal of the given kind for the graphics tests: TERM and the rest of the environment
// as `term` says, nothing forced.
void graphicsEnvironment(Environment& env, const char* term, const char* tmux = nullptr) {
  env.set("TERM", term);
  env.set("TERM_PROGRAM", nullptr);
  env.set("TMUX", tmux);
  env.set("STY", nullptr);
  env.set("VEXA_GRAPHICS", nullptr);
  env.set("LC_ALL", "C.UTF-8");
  env.set("VEXA_CHARSET", nullptr);
  env.set("VEXA_COLOURS", "16");
}

// Shows the picture and returns what the device wrote for it, read while it writes: an image
// is larger than what the pseudo-terminal holds.
std::string presentAndRead(TerminalDevice& device, Pty& pty, const Framebuffer& picture) {
  // The picture is read while it is written (a pty holds only a few KB), for as long as the
  // device takes: encoding may keep it quiet for a while first on a busy machine.
  std::atomic<bool> presented{false};
  std::future<void> presenting = std::async(std::launch::async, [&] {
    device.presentGraphics(picture);
    presented = true;
  });
  std::string written;
  while (!presented) written += pty.output(20);
  presenting.get();
  return written + pty.output(50);
}

constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kDeviceAttributes[] = "\x1b[c";

// A 64 x 48 picture: black with a white frame.
Framebuffer framedPicture() {
  Framebuffer f;
  f.width = 64;
  f.height = 48;
  f.pixels.assign(64 * 48, 0);
  for (int x = 0; x < 64; ++x) f.pixels[x] = f.pixels[47 * 64 + x] = 15;
  for (int y = 0; y < 48; ++y) f.pixels[y * 64] = f.pixels[y * 64 + 63] = 15;
  f.palette[15] = {255, 255, 255};
  return f;
}

TEST(TerminalDevice, ATerminalThatAnswersNothingGetsCharacterArtAfterTheTimeout) {
  Environment env;
  graphicsEnvironment(env, "xterm-256color");
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  ASSERT_NE(device, nullptr) << error;
  const std::string opening = pty.output();
  EXPECT_TRUE(contains(opening, kKittyQuery));
  EXPECT_TRUE(contains(opening, kDeviceAttributes));
  device->presentGraphics(framedPicture());
  // Waited for the answers at most until the deadline after start-up (with room for a slow
  // machine), never longer.
  EXPECT_LT(device->nowMs(), kGraphicsProbeMs + 1000);
  EXPECT_EQ(device->graphicsForm(), GraphicsForm::Text);
  const std::string art = pty.output();
  EXPECT_TRUE(contains(art, "\x1b[1;1H"));  // the whole terminal, row by row
  EXPECT_TRUE(contains(art, "\x1b[25;1H"));
  EXPECT_TRUE(contains(art, "\x1b[0;97;40m\u28ff"));  // the white frame in braille
  // The text screen stays off the terminal until the graph ends, then comes back whole.
  device->present(screenWith("Hello"));
  EXPECT_EQ(pty.output(), "");
  device->endGraphics();
  device->present(screenWith("Hello"));
  const std::string back = pty.output();
  EXPECT_TRUE(contains(back, "\x1b[2J"));
  EXPECT_TRUE(contains(back, "Hello"));
  pty.type("q");
  EXPECT_EQ(keyText(device->readKey()), "113:0");
}

TEST(TerminalDevice, RepliesDecideTheFormAndKeysTypedMeanwhileSurvive) {
  struct Case {
    const char* name;
    const char* term;
    const char* tmux;
    std::vector<std::string> answer;  // written in parts, with a pause between
    GraphicsForm form;
    bool kittyAsked;
  };
  const Case cases[] = {
      {"kitty",
       "xterm-kitty",
       nullptr,
       {"a\x1b_Gi=31;OK\x1b\\b\x1b[6;20;9t\x1b[4;600;792t\x1b[?62;c", "c"},
       GraphicsForm::Kitty,
       true},
      {"xterm with sixel, the reply cut in transit",
       "xterm-256color",
       nullptr,
       {"a\x1b[?63;1;2;4", ";6;9;15;16;22;28cb", "c"},
       GraphicsForm::Sixel,
       true},
      {"tmux",
       "tmux-256color",
       "/tmp/tmux-0/default,1,0",
       {"ab\x1b[?1;2c", "c"},
       GraphicsForm::Text,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    graphicsEnvironment(env, c.term, c.tmux);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    ASSERT_NE(device, nullptr) << error;
    const std::string opening = pty.output(10);
    EXPECT_EQ(contains(opening, kKittyQuery), c.kittyAsked);
    EXPECT_TRUE(contains(opening, kDeviceAttributes));
    for (const std::string& part : c.answer) {
      pty.type(part);
      usleep(40000);  // longer than the Esc delay
    }
    EXPECT_EQ(device->graphicsForm(), c.form);
    EXPECT_EQ(keyText(device->readKey()), "97:0");
    EXPECT_EQ(keyText(device->readKey()), "98:0");
    EXPECT_EQ(keyText(device->readKey()), "99:0");
    EXPECT_FALSE(device->keyWaiting());
    // The picture in the form found, or character art where this build has no encoder.
    const std::string shown = presentAndRead(*device, pty, framedPicture());
    const GraphicsForm drawn = canEncode(c.form) ? c.form : GraphicsForm::Text;
    EXPECT_EQ(contains(shown, "\x1b_Ga=T,f=24,s=64,v=48,"), drawn == GraphicsForm::Kitty);
    EXPECT_EQ(contains(shown, "\x1bP"), drawn == GraphicsForm::Sixel);
    EXPECT_EQ(contains(shown, "\u28ff"), drawn == GraphicsForm::Text);
    // Taking it off: kitty deletes its image.
    device->endGraphics();
    EXPECT_EQ(pty.output(), drawn == GraphicsForm::Kitty ? kittyDelete() : "");
  }
}

// The device on pty as an xterm with VEXA_GRAPHICS set to `choice`.
std::unique_ptr<TerminalDevice> openWithGraphics(Environment& env, Pty& pty,
                                                 const std::string& choice) {
  graphicsEnvironment(env, "xterm-256color");
  env.set("VEXA_GRAPHICS", choice.c_str());
  std::string error;
  auto device = openTerminalOn(pty.slave(), pty.slave(), error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}

TEST(TerminalDevice, APictureShownAlreadyIsNotSentAgain) {
  Environment env;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto device = openWithGraphics(env, pty, "text");
  ASSERT_NE(device, nullptr);
  pty.output();
  Framebuffer picture = framedPicture();
  device->presentGraphics(picture);
  EXPECT_TRUE(contains(pty.output(), "\u28ff"));
  device->presentGraphics(picture);  // as after a background change to the same colour
  EXPECT_EQ(pty.output(), "");
  picture.palette[15] = {255, 0, 0};
  device->presentGraphics(picture);
  EXPECT_TRUE(contains(pty.output(), "\u28ff"));
}

TEST(TerminalDevice, EveryPictureShownIsAlsoWrittenToThePngFile) {
  if (!canWritePng()) GTEST_SKIP() << "built without libpng";
  const std::string path = ::testing::TempDir() + "device-graph.png";
  std::remove(path.c_str());
  Environment env;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto device = openWithGraphics(env, pty, "text,png:" + path);
  ASSERT_NE(device, nullptr);
  device->presentGraphics(framedPicture());
  EXPECT_TRUE(contains(pty.output(), "\u28ff"));  // shown on the terminal as well
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char head[24] = {};
  EXPECT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
  std::fclose(file);
  EXPECT_EQ(std::memcmp(head + 1, "PNG", 3), 0);
  EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 64);  // width
  EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 48);  // height
  std::remove(path.c_str());
}

TEST(TerminalDevice, EveryGraphShownIsAlsoWrittenToTheVectorFile) {
  if (!canWriteVector()) GTEST_SKIP() << vectorWriterMissing();
  for (const std::string kind : {"svg", "pdf"}) {
    SCOPED_TRACE(kind);
    const std::string path = ::testing::TempDir() + "device-graph." + kind;
    std::remove(path.c_str());
    Environment env;
    Pty pty;
    ASSERT_TRUE(pty.ok());
    auto device = openWithGraphics(env, pty, "text," + kind + ":" + path);
    ASSERT_NE(device, nullptr);
    // A picture without a graph's lines (graphics just opened, the colours set) leaves the file
    // alone.
    Framebuffer picture = framedPicture();
    picture.page.width = 0.8;
    picture.page.height = 0.6;
    device->presentGraphics(picture);
    EXPECT_EQ(testing::fileText(path), "<missing>");
    picture.page.lines = {{0.1, 0.1, 0.7, 0.5, 0.0125, 0.0125, 15}};
    device->presentGraphics(picture);
    EXPECT_TRUE(contains(pty.output(), "\u28ff"));  // shown on the terminal as well
    EXPECT_EQ(testing::fileText(path).substr(0, 5), kind == "svg" ? "<?xml" : "%PDF-");
    std::remove(path.c_str());
  }
}

TEST(TerminalDevice, AFileThatCannotBeWrittenIsToldAtTheEnd) {
  struct Case {
    std::string choice;
    std::string told;
  };
  const Case cases[] = {
      {"png:/nonexistent/dir/graph.png",
       canWritePng()
           ? "vexa: could not write the graph to the PNG file /nonexistent/dir/graph.png\n"
           : "vexa: this build cannot write PNG files; no graph went to "
             "/nonexistent/dir/graph.png\n"},
      {"svg:/nonexistent/dir/graph.svg",
       canWriteVector()
           ? "vexa: could not write the graph to the SVG file /nonexistent/dir/graph.svg\n"
           : "vexa: SVG files cannot be written (" + vectorWriterMissing() +
                 "); no graph went to /nonexistent/dir/graph.svg\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    Environment env;
    Pty pty;
    ASSERT_TRUE(pty.ok());
    auto device = openWithGraphics(env, pty, "text," + c.choice);
    ASSERT_NE(device, nullptr);
    Framebuffer picture = framedPicture();
    picture.page.width = picture.page.height = 1;  // a graph's page with a line
    picture.page.lines = {{0.1, 0.1, 0.7, 0.5, 0.0125, 0.0125, 15}};
    device->presentGraphics(picture);
    EXPECT_TRUE(contains(pty.output(), "\u28ff"));  // the graph is still shown
    // The standard error stream, caught while the device ends.
    std::fflush(stderr);
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    const int saved = ::dup(2);
    ::dup2(::fileno(caught), 2);
    device.reset();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(caught);
    char said[200] = {};
    const std::size_t n = std::fread(said, 1, sizeof said - 1, caught);
    std::fclose(caught);
    EXPECT_EQ(std::string(said, n), c.told);
  }
}

TEST(TerminalDevice, ForcedFormsAskLessOrNothing) {
  Environment env;
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto device = openWithGraphics(env, pty, "text");
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(contains(pty.output(), kDeviceAttributes));
  EXPECT_EQ(device->graphicsForm(), GraphicsForm::Text);
}

[[noreturn]] void fail() { throw std::runtime_error("failed"); }

// An exception that nothing catches (a test body's own handler would catch a plain throw).
void throwThroughNoexcept() noexcept { fail(); }

// Runs `body` in a child process that has the device open with a screen shown; returns its
// wait status, with everything the child wrote in `out`.
int runChild(Pty& pty, const std::function<void(TerminalDevice&)>& body, std::string& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string error;
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    if (!device) _exit(98);
    device->present(screenWith("Hello"));
    body(*device);
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  out = pty.output();
  return status;
}

TEST(TerminalDevice, RestoredWhenTheProgramEndsAbnormally) {
  struct Case {
    const char* name;
    std::function<void(TerminalDevice&)> body;
    int signal;  // 0: a normal exit with code 3
  };
  const Case cases[] = {
      {"SIGTERM", [](TerminalDevice&) { raise(SIGTERM); }, SIGTERM},
      {"SIGHUP", [](TerminalDevice&) { raise(SIGHUP); }, SIGHUP},
      {"SIGINT sent by kill", [](TerminalDevice&) { kill(getpid(), SIGINT); }, SIGINT},
      {"abort", [](TerminalDevice&) { std::abort(); }, SIGABRT},
      {"uncaught exception", [](TerminalDevice&) { throwThroughNoexcept(); }, SIGABRT},
      {"exit without closing", [](TerminalDevice&) { std::exit(3); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.settings();
    std::string out;
    const int status = runChild(pty, c.body, out);
    if (c.signal) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 3);
    }
    EXPECT_TRUE(contains(out, "Hello"));
    EXPECT_TRUE(leftScreen(out));
    EXPECT_TRUE(sameSettings(pty.settings(), before));
  }
}

TEST(TerminalDevice, HangUpEndsTheProgramThroughItsSignal) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const pid_t pid = fork();
  if (pid == 0) {
    // A session leader with the pseudo-terminal as its controlling terminal: closing the
    // master side then makes the kernel send SIGHUP (with SI_KERNEL, not as a user's kill).
    ::close(pty.master());
    setsid();
    if (ioctl(pty.slave(), TIOCSCTTY, 0) != 0) _exit(97);
    alarm(10);
    std::string error;
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    if (!device) _exit(98);
    device->present(screenWith("Hello"));
    try {
      for (;;) device->readKey();
    } catch (const ProgramExit&) {
      _exit(96);  // the hang-up was only seen as a failed read
    }
  }
  ASSERT_TRUE(contains(pty.outputUntil("Hello"), "Hello"));
  pty.closeMaster();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST(TerminalDevice, ATerminalThatIsNoLongerOpenEndsTheProgram) {
  // poll() reports POLLNVAL for a closed descriptor; taking that for input would spin.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(5);  // a spin ends here with SIGALRM
    const int fd = dup(pty.slave());
    std::string error;
    auto device = openTerminalOn(fd, fd, error);
    if (!device) _exit(98);
    ::close(fd);
    try {
      device->readKey();
    } catch (const ProgramExit& e) {
      _exit(e.code == 1 ? 7 : 8);
    }
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(TerminalDevice, InterruptWhileACommandHasTheTerminalIsTheCommands) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string out;
  const int status = runChild(
      pty,
      [](TerminalDevice& device) {
        device.suspend();
        raise(SIGINT);  // ^C typed to the command reaches the whole foreground group
        raise(SIGQUIT);
        device.resume();
        raise(SIGTERM);
      },
      out);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(leftScreen(out));
}

TEST(TerminalDevice, StopRestoresAndContinueTakesTheTerminalBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.settings();
  const pid_t pid = fork();
  if (pid == 0) {
    // A group of its own with the test in another group of the session, so the group is not
    // orphaned: the kernel discards a stop signal sent into an orphaned group (as under CI,
    // which runs without a terminal), and the stop would never happen.
    setpgid(0, 0);
    std::string error;
    auto device = openTerminalOn(pty.slave(), pty.slave(), error);
    if (!device) _exit(98);
    device->present(screenWith("Hello"));
    raise(SIGTSTP);        // as `kill -TSTP` would: stops here until continued
    device->keyWaiting();  // the next look at the keyboard repaints
    raise(SIGTERM);
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(leftScreen(pty.output()));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  const std::string after = pty.output();
  const std::size_t on = after.find(kAlternateOn);
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(after.find("Hello", on), std::string::npos);  // repainted whole
  EXPECT_TRUE(leftScreen(after));
  EXPECT_TRUE(sameSettings(pty.settings(), before));
}

}  // namespace
}  // namespace vexa::platform
