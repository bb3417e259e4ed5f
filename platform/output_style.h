// How a terminal is written to: its colours, its character set and how it scrolls. The
// renderer of the screen and the encoders of pictures in text cells both follow it.
#pragma once

#include <cstdint>

namespace vexa::platform {

// How PC attributes reach the terminal.
enum class ColourMode : std::uint8_t {
  Mono,        // no colour: bold for bright, reverse for a background, blink
  Linux,       // 8 colours with bold as bright (the Linux console)
  Ansi16,      // the 16 ANSI colours (default)
  Ansi256,     // the VGA colours from the 256-colour cube
  TrueColour,  // the exact VGA colours
};

// How the code page's characters reach the terminal.
enum class Charset : std::uint8_t {
  Utf8,   // as UTF-8 (default)
  Ascii,  // 7-bit only: ASCII stand-ins and the VT100 line-drawing set (see cp437ToAscii)
};

// How rows that moved between frames reach the terminal.
enum class ScrollForm : std::uint8_t {
  None,          // written again, cell by cell
  Index,         // a scrolling region (CSI r) scrolled with CSI n S and CSI n T
  InsertDelete,  // a scrolling region and delete / insert line (CSI n M, CSI n L) at its top
};

struct OutputStyle {
  ColourMode colours = ColourMode::Ansi16;
  Charset charset = Charset::Utf8;
  ScrollForm scroll = ScrollForm::None;
};

}  // namespace vexa::platform
