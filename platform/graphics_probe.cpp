// Finding out which graphics form the terminal shows.
#include "platform/graphics_probe.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::platform {

namespace {

// The kitty graphics query: a 1 x 1 image that is only checked, never stored; a terminal
// with the protocol answers "Gi=31;OK" (or an error), others ignore it.
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kCellSizeQuery[] = "\x1b[16t";    // answered CSI 6 ; height ; width t
constexpr char kWindowSizeQuery[] = "\x1b[14t";  // answered CSI 4 ; height ; width t
constexpr char kDeviceAttributes[] = "\x1b[c";   // answered CSI ? params c: always last

// The numbers of a reply's parameters, ';'-separated (a leading '?' or '>' skipped).
std::vector<int> numbers(const std::string& text) {
  std::vector<int> out;
  int value = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 100000) value = 100000;
    } else if (c == ';') {
      out.push_back(value);
      value = -1;
    } else if (c == '?' || c == '>') {
      continue;
    } else {
      break;
    }
  }
  out.push_back(value);
  return out;
}

// Terminals known to show a form, by TERM or TERM_PROGRAM, for when they do not answer.
GraphicsForm hintedForm(const TerminalHints& hints) {
  const std::string& term = hints.term;
  const std::string& program = hints.termProgram;
  if (term == "xterm-kitty" || term == "xterm-ghostty" || program == "ghostty" ||
      program == "WezTerm") {
    return GraphicsForm::Kitty;
  }
  if (term.starts_with("foot") || term.starts_with("mlterm") || program == "iTerm.app") {
    return GraphicsForm::Sixel;
  }
  return GraphicsForm::Text;
}

}  // namespace

GraphicsChoice parseGraphicsChoice(const char* value) {
  GraphicsChoice choice;
  if (value == nullptr) return choice;
  std::string rest = value;
  constexpr std::pair<std::string_view, PictureFile> kFiles[] = {
      {"png:", PictureFile::Png}, {"svg:", PictureFile::Svg}, {"pdf:", PictureFile::Pdf}};
  while (!rest.empty()) {
    const auto file = std::find_if(std::begin(kFiles), std::end(kFiles),
                                   [&rest](const auto& f) { return rest.starts_with(f.first); });
    if (file != std::end(kFiles)) {  // the path is all the rest, commas included
      choice.filePath = rest.substr(file->first.size());
      if (!choice.filePath.empty()) choice.file = file->second;
      break;
    }
    const std::size_t comma = rest.find(',');
    const std::string word = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (word == "kitty") {
      choice.forced = true;
      choice.form = GraphicsForm::Kitty;
    } else if (word == "sixel") {
      choice.forced = true;
      choice.form = GraphicsForm::Sixel;
    } else if (word == "text") {
      choice.forced = true;
      choice.form = GraphicsForm::Text;
    }
  }
  return choice;
}

GraphicsChoice graphicsChoiceFromEnvironment() {
  return parseGraphicsChoice(std::getenv("VEXA_GRAPHICS"));
}

TerminalHints hintsFromEnvironment() {
  auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : "");
  };
  TerminalHints hints{value("TERM"), value("TERM_PROGRAM"), false};
  hints.multiplexer = !value("TMUX").empty() || !value("STY").empty() ||
                      hints.term.starts_with("tmux") || hints.term.starts_with("screen") ||
                      hints.termProgram == "tmux";
  return hints;
}

GraphicsProbe::GraphicsProbe(const GraphicsChoice& choice, const TerminalHints& hints)
    : choice_(choice), hints_(hints) {
  const bool textOnly =
      hints.term.empty() || hints.term == "dumb" || hints.term.starts_with("linux");
  if (textOnly || (choice.forced && choice.form == GraphicsForm::Text)) return;
  // A multiplexer draws the screen itself: it may pass sixel on (it says so in its device
  // attributes), never kitty images, and some turn the kitty query into the window title.
  if (!hints.multiplexer && !choice.forced) queries_ += kKittyQuery;
  queries_ += kCellSizeQuery;
  queries_ += kWindowSizeQuery;
  queries_ += kDeviceAttributes;
  answered_ = false;
}

void GraphicsProbe::take(const TerminalReply& reply) {
  if (reply.kind == '_' && reply.text.starts_with("Gi=31;")) {
    kittyAnswered_ = reply.text == "Gi=31;OK";
    return;
  }
  if (reply.kind != '[' || reply.text.empty()) return;
  const char final = reply.text.back();
  const std::vector<int> n = numbers(reply.text);
  if (final == 'c' && reply.text[0] == '?') {
    attributesAnswered_ = true;
    answered_ = true;
    for (std::size_t i = 1; i < n.size(); ++i) {  // the first is the terminal's class
      if (n[i] == 4) sixelAnswered_ = true;
    }
    return;
  }
  if (final == 't' && n.size() >= 3 && n[1] > 0 && n[2] > 0) {
    if (n[0] == 6) {
      cellHeight_ = n[1];
      cellWidth_ = n[2];
    } else if (n[0] == 4) {
      windowHeight_ = n[1];
      windowWidth_ = n[2];
    }
  }
}

void GraphicsProbe::cellPixels(int columns, int rows, int& width, int& height) const {
  width = cellWidth_;
  height = cellHeight_;
  if ((width == 0 || height == 0) && windowWidth_ > 0 && columns > 0 && rows > 0) {
    width = windowWidth_ / columns;
    height = windowHeight_ / rows;
  }
  if (width <= 0 || height <= 0) width = height = 0;
}

GraphicsForm GraphicsProbe::form() const {
  if (choice_.forced) return choice_.form;
  if (!queries_.empty() && kittyAnswered_) return GraphicsForm::Kitty;
  if (attributesAnswered_) return sixelAnswered_ ? GraphicsForm::Sixel : GraphicsForm::Text;
  if (queries_.empty()) return GraphicsForm::Text;
  if (hints_.multiplexer) return GraphicsForm::Text;
  return hintedForm(hints_);
}

}  // namespace vexa::platform
