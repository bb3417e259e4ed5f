// The device on a real terminal: raw mode, the alternate screen, keys through the decoder,
// the screen through the diffing renderer, and the terminal restored on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/graphics_probe.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace vexa::platform {

class TerminalDevice : public Device {
 public:
  ~TerminalDevice() override;  // restores the terminal
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Shows `screen` (only the changed cells), or the size notice while the terminal is smaller
  // than 80 x 25. While the terminal is given away (suspend, stopped) it is only remembered.
  void present(const ScreenBuffer& screen) override;
  // Waits for a key. Keys typed while the terminal is too small (the size notice showing) are
  // dropped with a beep. A terminal that hangs up ends the program (endProgram(1)).
  Key readKey() override;
  // Waits only for the rest of a sequence that has begun (at most the Esc delay after its
  // last byte), so that a lone Esc counts as the key it is.
  bool keyWaiting() override;
  void beep() override;
  void delay(int ms) override;
  std::int64_t nowMs() override;
  int colourCount() const override { return colourCount_; }

  // Gives the terminal to a command in its normal mode: raw mode and the alternate screen are
  // left, so the user sees the screen as it was before the program. A command runner calls
  // suspend(), runs the command on the terminal (fork, exec, wait), then resume(). Meanwhile
  // present() only remembers the screen, readKey still works (raw only while it waits, the
  // screen left alone), and SIGINT and SIGQUIT (^C and ^\ typed to the command) do not end
  // the program; the command gets them at their default, as exec resets caught signals. A
  // stop (^Z typed to the command) stops the program with it, and `fg` continues both.
  void suspend() override;
  // Takes the terminal back after suspend (raw mode, the alternate screen, the size read
  // again) and repaints the last presented screen whole.
  void resume() override;
  // Shows the picture over the whole terminal, in its true proportions, in the best form the
  // terminal has (graphicsForm; character art where this build cannot encode that form).
  // Every call sends the whole picture: call it when a drawing step is done, not per pixel.
  // With VEXA_GRAPHICS=png:PATH each picture is also written to PATH, with svg:PATH or pdf:PATH
  // each graph as a vector file on a white page (a failure is told on the standard error stream
  // when the program ends).
  // Until endGraphics, present() only remembers the text screen; a resize, a stop or a
  // command in between draw the picture again.
  void presentGraphics(const Framebuffer& picture) override;
  // Takes the picture off; the next present() repaints the text screen whole.
  void endGraphics() override;
  // The form pictures are shown in: VEXA_GRAPHICS, else what the terminal answered to the
  // queries sent at start-up, waiting for the answers until kGraphicsProbeMs after start-up
  // at most (keys typed meanwhile are kept).
  GraphicsForm graphicsForm();

  ColourMode colourMode() const { return style_.colours; }
  Charset charset() const { return style_.charset; }

 private:
  friend std::unique_ptr<TerminalDevice> openTerminalOn(int, int, std::string&);
  TerminalDevice(OutputStyle style, int colourCount);

  void service();
  void readSize();
  bool tooSmall() const;
  bool keysUnseen() const;
  void dropUnseenKeys();
  void repaint();
  void showSizeNotice();
  void readAvailable();
  void takeBytes(const char* bytes, std::size_t n);
  void startProbe();
  void settleProbe();
  void drainReplies() noexcept;
  void drawPicture();
  void takeInput(short revents);
  // Takes what the terminal has sent already, without waiting.
  void takeWaitingInput();
  bool waitForInput(int timeoutMs);

  KeyDecoder decoder_;
  GraphicsProbe probe_;
  std::int64_t probeDeadlineMs_ = 0;
  Framebuffer picture_;
  bool inGraphics_ = false;    // between presentGraphics and endGraphics
  bool pictureShown_ = false;  // the picture is on the terminal as shownForm_
  GraphicsForm shownForm_ = GraphicsForm::Text;
  bool pictureFileFailed_ = false;  // a picture could not be written to VEXA_GRAPHICS's file
  int pixelWidth_ = 0;              // the terminal's size in pixels, 0 when it does not say
  int pixelHeight_ = 0;
  TerminalView view_;
  ScreenBuffer want_{};
  OutputStyle style_;
  int colourCount_;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool stale_ = true;  // the terminal's content is unknown: repaint whole at the next chance
  std::int64_t startNs_ = 0;
};

// Opens the terminal on standard input and output: raw mode, alternate screen, signal
// handling. Returns null with a message in `error` when they are not a terminal or one is
// already open. SIGPIPE is ignored while the device is open.
std::unique_ptr<TerminalDevice> openTerminal(std::string& error);

// The same on any terminal pair (tests use a pseudo-terminal).
std::unique_ptr<TerminalDevice> openTerminalOn(int inFd, int outFd, std::string& error);

}  // namespace vexa::platform
