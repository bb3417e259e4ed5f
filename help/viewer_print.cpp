// Printing help pages from the viewer: the print menu, the job's status line, page filling to
// the printer's page length, and the interrupt prompt.
#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "help/page_print.h"
#include "help/viewer.h"
#include "help/viewer_session.h"
#include "platform/keys.h"
#include "platform/output_wait.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/popups.h"

namespace vexa::help {

namespace {

constexpr int kMaxLinesTyped = 18;
constexpr int kMaxLinesPerPage = 255;

// Replaces the prompt line's text from column 1 of the line the cursor is on.
void showOnPromptLine(const std::string& text) {
  screen::writeText("\r");
  screen::clearToEol();
  screen::writeText(text);
}

// The message, with a printer command's last line of error output after it.
void printerNotReady() {
  const std::string why = platform::lastPrinterError();
  showOnPromptLine(" Printer not ready. " + (why.empty() ? "" : why.substr(0, 40) + " ") +
                   "<ESC> ");
  screen::waitForEsc();
}

std::string jobText(int count) { return " Printing " + std::to_string(count) + " pages"; }

// The interrupt question for a key typed while printing: " Interrupt. <Esc> to Abort ", then
// Esc aborts the job and any other key lets it go on.
void askInterrupt(int count) {
  screen::readKey();
  showOnPromptLine(" Interrupt. <Esc> to Abort ");
  if (screen::readKey() == platform::key::Esc) {
    viewer.printAborted = true;
    return;
  }
  showOnPromptLine(jobText(count));
}

void pollInterrupt(int count) {
  if (screen::keyPressed()) askInterrupt(count);
}

// Sends one printed line and its end; it counts on the printer page.
bool sendLine(std::string_view line) {
  ++viewer.printedLines;
  return platform::printerWrite(line) && platform::printerWrite("\r\n");
}

// Prints a page's text, then empty lines up to the height of its window's inner area. False
// when the printer failed; an abort by the user ends the page early.
bool printPage(const Page& page, const PageWindow& window, int count) {
  std::vector<std::string> lines =
      printedPageLines(page.body, viewer.printLinkOn, viewer.printLinkOff);
  if (static_cast<int>(lines.size()) < window.innerHeight())
    lines.resize(static_cast<std::size_t>(window.innerHeight()));
  for (const std::string& line : lines) {
    if (!sendLine(line)) return false;
    pollInterrupt(count);
    if (viewer.printAborted) break;
  }
  return true;
}

// After a page: when the rest of the printer page has no room for a page of this window's
// height and a gap, empty lines complete it. A help page longer than the printer page ran
// over onto the next one, where its lines count.
bool completePrinterPage(const PageWindow& window) {
  if (viewer.printedLines > viewer.linesPerPage) viewer.printedLines %= viewer.linesPerPage;
  if (viewer.printedLines == 0 ||
      viewer.linesPerPage - viewer.printedLines >= window.bottom - window.top + 3)
    return true;
  while (viewer.printedLines < viewer.linesPerPage)
    if (!sendLine("")) return false;
  viewer.printedLines = 0;
  return platform::printerFlush();
}

// Prints pages first..last to the printer; letter is the menu letter the status line shows.
void printPages(ViewSession& s, char letter, int first, int last) {
  screen::textAttr = viewer.look.selectedAttr;
  screen::gotoXY(2, 1);
  // A report may be going to the printer (context help from its interrupt question): the
  // pages join its stream, which stays open for the rest of the report.
  const int count = last - first + 1;
  // While the printer keeps the job waiting, a key asks as a key while printing does; Esc
  // gives the printer up.
  const platform::OutputWaitScope asking([count](int) {
    if (screen::keyWithin(platform::kWaitStepMs)) askInterrupt(count);
    return viewer.printAborted;
  });
  viewer.printAborted = false;
  bool opened = false;
  if (!platform::printerReady(&opened)) {
    if (!platform::printerAbandoned()) printerNotReady();
    return;
  }
  showOnPromptLine(std::string(" ") + letter + " :" + jobText(count));
  viewer.printedLines = 0;
  bool printed = true;
  Page page;
  for (int k = first, number = 1; k <= last && !viewer.printAborted; ++k, ++number) {
    screen::gotoXY(27, 1);
    screen::writeText(std::to_string(number));
    if (!readPage(viewer.file, k, page)) {
      readFailed(s);
      break;
    }
    PageLook look = viewer.look;  // the page's own window; the page shown keeps its look
    applyTrailer(page.trailer, screen::isColour(), look);
    if (!printPage(page, look.window, count) || !completePrinterPage(look.window)) {
      printed = false;
      break;
    }
  }
  if (opened ? platform::closePrinter() != 0 : !platform::printerFlush()) printed = false;
  if (!printed && !s.error && !platform::printerAbandoned()) printerNotReady();
}

}  // namespace

void printChoice(ViewSession& s, char letter) {
  switch (letter) {
    case 'A': printPages(s, 'A', 1, viewer.file.pageCount); break;
    case 'C': printPages(s, 'C', s.range.first, s.range.last); break;
    case 'P': printPages(s, 'P', s.page, s.page); break;
    default: break;
  }
}

void printMenu(ViewSession& s) {
  for (;;) {
    screen::textAttr = viewer.look.selectedAttr;
    screen::gotoXY(1, 1);
    screen::writeText(" Print:  All, Categ, Page, L" + std::to_string(viewer.linesPerPage) + " : ");
    screen::clearToEol();
    const char choice = core::upperCase(static_cast<char>(screen::readKey().ch));
    switch (choice) {
      case 'L': {
        showOnPromptLine(" Lines per page = ");
        auto lines = static_cast<std::int16_t>(viewer.linesPerPage);
        if (screen::promptInt(lines, kMaxLinesTyped))
          viewer.linesPerPage = std::clamp<int>(lines, 1, kMaxLinesPerPage);
        continue;
      }
      default: printChoice(s, choice); return;
    }
  }
}

}  // namespace vexa::help
