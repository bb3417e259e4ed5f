// Which graphics form a terminal shows: VEXA_GRAPHICS when it names one, otherwise asked of
// the terminal (the kitty graphics query, the cell size and the primary device attributes),
// with TERM and TERM_PROGRAM as hints when it does not answer in time. Pure: the device
// sends the queries and hands over the replies.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics_encoders.h"
#include "platform/key_decoder.h"

namespace vexa::platform {

// How long the first graph waits at most for the answers to the queries sent at start-up; a
// terminal that answers nothing gets character art after that. Replies that come later, up
// to kLateReplyMs more, are still recognised and swallowed.
constexpr int kGraphicsProbeMs = 150;
constexpr int kLateReplyMs = 1000;

// The kinds of file that every graph shown can be written to as well.
enum class PictureFile : std::uint8_t { None, Png, Svg, Pdf };

// What VEXA_GRAPHICS asks for: a form ("kitty", "sixel", "text"), and/or a file that every
// graph shown is written to as well ("png:PATH", "svg:PATH" or "pdf:PATH", alone or after a
// form and a comma, such as "sixel,png:/tmp/graph.png"). Anything else: the form is found out.
struct GraphicsChoice {
  bool forced = false;
  GraphicsForm form = GraphicsForm::Text;
  PictureFile file = PictureFile::None;
  std::string filePath;  // empty with PictureFile::None
};
GraphicsChoice parseGraphicsChoice(const char* value);
GraphicsChoice graphicsChoiceFromEnvironment();

// What the environment says about the terminal.
struct TerminalHints {
  std::string term;          // TERM
  std::string termProgram;   // TERM_PROGRAM
  bool multiplexer = false;  // inside tmux or screen (TMUX or STY set)
};
TerminalHints hintsFromEnvironment();

class GraphicsProbe {
 public:
  GraphicsProbe(const GraphicsChoice& choice, const TerminalHints& hints);

  // The queries to send, in one write; empty when there is nothing to ask (a form is forced
  // as text, a terminal such as the Linux console or "dumb" that cannot show pixels).
  const std::string& queries() const { return queries_; }
  // Takes a reply the decoder handed on.
  void take(const TerminalReply& reply);
  // True once the terminal has answered everything (or nothing was asked).
  bool answered() const { return answered_; }
  // The form to use from what is known now: the answers, else the hints.
  GraphicsForm form() const;
  // The file each picture shown is written to as well, and its kind.
  PictureFile pictureFile() const { return choice_.file; }
  const std::string& picturePath() const { return choice_.filePath; }
  // The size of a cell in pixels as the terminal told it (its cell size, or the size of its
  // text area of columns x rows cells), 0 x 0 when it did not.
  void cellPixels(int columns, int rows, int& width, int& height) const;
  // True inside tmux or screen, as the hints said.
  bool multiplexer() const { return hints_.multiplexer; }

 private:
  GraphicsChoice choice_;
  TerminalHints hints_;
  std::string queries_;
  bool answered_ = true;
  bool kittyAnswered_ = false;
  bool sixelAnswered_ = false;  // the device attributes name sixel (4)
  bool attributesAnswered_ = false;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int windowWidth_ = 0;  // pixels of the text area (CSI 14 t), for the cell size
  int windowHeight_ = 0;
};

}  // namespace vexa::platform
