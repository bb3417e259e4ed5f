// The message box, the colour picker and the message window.
#include "screen/popups.h"

#include <algorithm>

#include "platform/keys.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/line_edit.h"
#include "screen/screen_save.h"

namespace vexa::screen {

// Draws pop-ups straight onto the text screen and runs their key loops. The message box copies the
// screen, draws itself and reads keys; after a move or a colour change the copy goes back outside
// the new frame and the box is drawn again. Its F6 mode calls the colour picker step by step, and
// the picker changes the caller's attribute through a reference, so a redraw shows the new colour
// at once. The box's row outlives a call: unless initPopups runs in between, the next box opens
// where the user left the last one.
int messageRow = 10;
std::uint8_t messageBorderAttr = 0x70;
std::uint8_t messageTextAttr = 0x74;
int panelRow = 10;
std::uint8_t panelAttr = 0x70;

namespace {

namespace scan = platform::scan;
namespace key = platform::key;
using platform::upperCase;

constexpr int kLowestMessageRow = 23;        // the box's frame then ends on row 25
constexpr std::size_t kLongestMessage = 76;  // a longer text would not fit the frame
constexpr int kWidestWindow = 76;

constexpr char kFace = 2;
constexpr char kSmallDot = static_cast<char>(250);
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kLeftArrow = 27;
constexpr char kRightArrow = 26;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kBlink = 0x80;

// A text colour (with blink bit) over the current background.
void textColour(std::uint8_t colour) {
  // Background bits 4 to 6 stay, while the low four bits and the blink bit are replaced: 0x1F with
  // colour 0x87 becomes 0x97.
  textAttr = static_cast<std::uint8_t>((textAttr & 0x70) | (colour & 0x8F));
}

int monoIndex(std::uint8_t attr) {
  const auto* found = std::find(kMonoColours.begin(), kMonoColours.end(), attr);
  return found == kMonoColours.end() ? -1 : static_cast<int>(found - kMonoColours.begin());
}

// The colour bar on row 25 (the window): the label, then the colours to choose from with a face
// on the current foreground and background, or the monochrome attributes with a face on attr.
void showColourBar(std::string_view label, int fg, int bg, std::uint8_t attr, bool colour) {
  gotoXY(1, 1);
  setColour(15);
  writeText(label);
  writeText(std::string{' ', ' ', kLeftArrow, kRightArrow});
  if (colour) {
    // Colour 0 has a dot in light grey where the others have a star or a face, and blinking marks
    // it as chosen: fg 0 gives 7 | 0x80 = 0x87.
    textColour(static_cast<std::uint8_t>(kLightGrey | (fg == 0 ? kBlink : 0)));
    writeChar(kSmallDot);
    for (int i = 1; i <= 15; ++i) {
      textColour(static_cast<std::uint8_t>(i));
      writeChar(i == fg ? kFace : '*');
    }
    setColour(15);
    writeText(std::string{' ', ' ', 'C', 't', 'r', 'l', '-', kLeftArrow, kRightArrow, ' '});
    textColour(static_cast<std::uint8_t>(kLightGrey | (bg == 0 ? kBlink : 0)));
    writeChar(kSmallDot);
    for (int i = 1; i <= 7; ++i) {
      textColour(static_cast<std::uint8_t>(i));
      writeChar(i == bg ? kFace : kFullBlock);
    }
  } else {
    for (const std::uint8_t choice : kMonoColours) {
      setColour(choice);
      writeChar(choice == attr ? kFace : '*');
    }
    setColour(0);
    writeText("  ");
  }
  textColour(0);
  hideCursor();
}

}  // namespace

void initPopups() {
  messageRow = 10;
  messageBorderAttr = 0x70;
  // 0x74 is not in kMonoColours, so without colour pickColour would replace it by 0x07; 0x70 is in
  // the list.
  messageTextAttr = isColour() ? 0x74 : 0x70;
  panelRow = 10;
  panelAttr = 0x70;
}

platform::Key pickColour(std::string_view label, std::uint8_t& attr) {
  const bool colour = isColour();
  // An attribute outside the table is replaced first, because monoIndex gives -1 for it and that
  // would index before the table further down.
  if (!colour && monoIndex(attr) < 0) attr = 0x07;
  int fg = attr % 16;
  int bg = attr / 16;
  setWindow(1, 25, 80, 25);
  showColourBar(label, fg, bg, attr, colour);
  const platform::Key pressed = readKey();
  if (!pressed.extended()) return pressed;
  if (colour) {
    // Wrapping modulo 8 also keeps a blinking background (8..15) inside the attribute byte.
    switch (pressed.scan) {
      case scan::Right: fg = (fg + 1) % 16; break;
      // Adding 15 instead of subtracting 1 keeps the remainder from going negative: 0 becomes 15,
      // and 15 becomes 30 % 16 = 14.
      case scan::Left: fg = (fg + 15) % 16; break;
      case scan::CtrlRight: bg = (bg + 1) % 8; break;
      case scan::CtrlLeft: bg = (bg + 7) % 8; break;
      default: break;
    }
  } else {
    int index = monoIndex(attr);
    if (pressed == key::Right) index = (index + 1) % 8;
    if (pressed == key::Left) index = (index + 7) % 8;
    fg = kMonoColours[static_cast<std::size_t>(index)] % 16;
    bg = kMonoColours[static_cast<std::size_t>(index)] / 16;
  }
  attr = static_cast<std::uint8_t>(bg * 16 + fg);
  showColourBar(label, fg, bg, attr, colour);
  return pressed;
}

// The key read is upper-cased before the comparison, so letters in keys must be capitals to match.
// An extended key in keys never ends the box, since the loop takes such keys for moving and
// recolouring.
platform::Key messageBox(std::string_view text, std::span<const platform::Key> keys,
                         std::uint8_t& borderAttr, std::uint8_t& textAttribute) {
  ScreenSave save;
  saveScreen(save);
  std::string shown(text);
  // The seven added characters count towards the limit of 76, so a text of up to 69 keeps them
  // whole.
  if (keys.size() == 1 && keys[0] == key::Esc) shown += "  <ESC>";
  if (shown.size() > kLongestMessage) shown.resize(kLongestMessage);
  const int width = static_cast<int>(shown.size()) + 2;
  const int column = (80 - width) / 2;
  // Captures by reference, so each call uses the present messageRow and attributes.
  auto draw = [&] {
    drawBox("", true, 2, borderAttr, column, messageRow, width, 1);
    setColour(textAttribute);
    writeText(" " + shown);
    clearToEol();
  };
  draw();
  // The copy is dropped here without being put back, which leaves the box on the screen.
  if (keys.empty()) return {};

  platform::Key pressed;
  for (;;) {
    pressed = upperCase(readKey());
    if (!pressed.extended() && containsKey(keys, pressed)) break;
    if (pressed.extended()) {
      const int oldRow = messageRow;
      bool recoloured = false;
      switch (pressed.scan) {
        case scan::Up:
          if (messageRow > 1) --messageRow;
          break;
        case scan::Down:
          if (messageRow < kLowestMessageRow) ++messageRow;
          break;
        case scan::PgUp: messageRow = 1; break;
        case scan::PgDn: messageRow = kLowestMessageRow; break;
        case scan::kF6: {
          // Colour mode: the arrows recolour, Up and Down switch between border and text, and
          // any other key ends it and is dropped.
          bool border = true;
          for (;;) {
            const platform::Key pick = pickColour(border ? " \x18\x19 Border" : " \x18\x19 Text  ",
                                                  border ? borderAttr : textAttribute);
            if (pick == key::Up || pick == key::Down)
              border = !border;
            else if (pick == key::Left || pick == key::Right || pick == key::CtrlLeft ||
                     pick == key::CtrlRight)
              draw();
            else
              break;
          }
          // Set even when no colour changed, because the colour bar has to go from row 25.
          recoloured = true;
          break;
        }
        default: break;
      }
      if (recoloured || messageRow != oldRow) {
        restoreOutside(save, column, messageRow, column + width - 1, messageRow + 2);
        draw();
      }
    }
  }
  restoreScreenAndFree(save);
  return pressed;
}

void messageWindow(std::string_view text) {
  const std::string shown = " " + std::string(text) + "   <Esc>";
  int lines = 1;
  int longest = 0;
  int current = 0;
  // Finds the longest line, with the leading blank and the Esc note counted: "ab\rcde" gives lines
  // of 3 and 11 characters, so lines is 2 and width 12.
  for (const char c : shown) {
    if (c == '\r') {
      ++lines;
      current = 0;
    } else {
      longest = std::max(longest, ++current);
    }
  }
  const int width = std::min(longest + 1, kWidestWindow);
  drawPanel("", true, 2, panelAttr, (80 - width) / 2, panelRow, width, lines, kNoArrows, 0);
  writeText(shown);
  waitForEsc();
}

void waitForEsc() {
  while (readKey() != key::Esc) {
  }
}

}  // namespace vexa::screen
