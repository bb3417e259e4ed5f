// The help viewer's state, the caller's screen, opening a help file, and the key loop with
// links, pages, history and bookmarks.
#include "help/viewer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dos/command_screen.h"
#include "dos/commands.h"
#include "help/link_moves.h"
#include "help/page_screen.h"
#include "help/viewer_session.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/key_table.h"
#include "screen/line_edit.h"
#include "screen/popups.h"

namespace vexa::help {

ViewerState viewer;

namespace {

namespace scan = platform::scan;
namespace key = platform::key;
using platform::upperCase;

// ---- Opening ----

// A typed path as the host names it: "\" is a separator too.
std::string hostPath(std::string_view typed) {
  std::string path(typed);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Where the file name of a typed path starts: after its last separator.
std::size_t nameStart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Opens path into the viewer's file; a file that is not a help file, or that cannot be read,
// is told in a message window.
OpenResult tryOpen(const std::string& path) {
  const OpenResult result = openHelpFile(hostPath(path), viewer.file);
  if (result == OpenResult::NotHelpFile) showNotHelpFile(path);
  if (result == OpenResult::ReadError) showReadError();
  return result;
}

// The navigation of a file just opened: category 1, every page's link 1 selected, no history,
// no bookmarks, the file's window. (The remembered pages come with the file.)
void resetNavigation() {
  viewer.currentCategory = 1;
  viewer.selectedLink.assign(static_cast<std::size_t>(viewer.file.pageCount), 1);
  viewer.history = {};
  viewer.historyPosition = 1;
  viewer.bookmarks = {};
  viewer.look.window = viewer.file.defaultWindow;
}

// ---- The page shown ----

int& rememberedPage(int category) {
  return viewer.file.rememberedPage[static_cast<std::size_t>(category - 1)];
}

int linkCount(const ViewSession& s) { return static_cast<int>(s.places.size()); }

// Makes link the selected one, repainting only the cells of the old and the new link.
void selectLink(ViewSession& s, int link) {
  const int old = selectedLink(s);
  if (link == old || link < 1 || link > linkCount(s)) return;
  if (old >= 1 && old <= linkCount(s))
    paintLink(s.places[static_cast<std::size_t>(old - 1)], viewer.look, viewer.look.linkAttr);
  paintLink(s.places[static_cast<std::size_t>(link - 1)], viewer.look, viewer.look.selectedAttr);
  viewer.selectedLink[static_cast<std::size_t>(s.page - 1)] = static_cast<std::uint8_t>(link);
}

// Shows page of category (a page of it), the page shown going onto the history first.
void jumpTo(ViewSession& s, int category, int page) {
  pushHistory(s);
  viewer.currentCategory = category;
  s.page = page;
}

// What a key did to the loop.
enum class Step {
  Stay,    // nothing to draw
  Redraw,  // the page (maybe another) is drawn again
  Leave,   // showHelp returns
};

Step leaveWith(HelpResult result) {
  viewer.helpResult = result;
  return Step::Leave;
}

// ---- Links ----

// Runs a command link's command on a cleared screen; the wait for a key comes after the
// values that ask for it, and after any failure.
void runLinkCommand(ViewSession& s, int value, const LinkText& link) {
  {
    dos::CommandScreen handover;
    std::uint8_t status = 0;
    dos::runCommandShown(link.command, status);
    if (value == action::kCommandWaitNext || value == action::kCommandWait || status != 0)
      screen::waitAnyKey();
  }
  const int selected = selectedLink(s);
  if ((value == action::kCommandWaitNext || value == action::kCommandNext) &&
      selected < linkCount(s))
    viewer.selectedLink[static_cast<std::size_t>(s.page - 1)] =
        static_cast<std::uint8_t>(selected + 1);
}

// The command prompt on the page's first line.
void commandPrompt() {
  screen::textAttr = viewer.look.selectedAttr;
  screen::gotoXY(1, 1);
  screen::clearToEol();
  screen::writeText(" DOS command, or <Enter> for shell\r\n");
  screen::clearToEol();
  screen::writeText(" >");
  dos::dosPrompt();
}

// An action link (category 255). Every action but a returned value draws the page again.
Step runAction(ViewSession& s, const LinkText& link) {
  const int value = link.target.value;
  if (value == action::kBack) {
    goBack(s);
  } else if (value >= action::kFirstReturn && value <= action::kLastReturn) {
    return leaveWith({{}, value});
  } else if (isCommandLink(link.target)) {
    runLinkCommand(s, value, link);
  } else if (value == action::kPrompt) {
    commandPrompt();
  } else if (value >= action::kPrintAll && value <= action::kPrintPage) {
    printChoice(s, "ACP"[value - action::kPrintAll]);
  }
  return Step::Redraw;
}

// Enter: follows the selected link to its page or runs its action. An overlay link's target is
// drawn over the page shown, without the caller's screen around it.
Step followLink(ViewSession& s) {
  const int selected = selectedLink(s);
  if (selected < 1 || selected > linkCount(s)) return Step::Stay;
  const LinkText link =
      linkText(s.shown.body, s.shown.links[static_cast<std::size_t>(selected - 1)]);
  if (link.target.overlay) viewer.keepBackground = true;
  if (link.target.category == code::kAction) return runAction(s, link);

  const int category = link.target.category == 0 ? viewer.currentCategory : link.target.category;
  if (category < 1 || category > viewer.file.categoryCount) return Step::Stay;
  const PageRange range = categoryPages(viewer.file, category);
  const int page = link.target.value == 0
                       ? rememberedPage(category)
                       : std::min(range.first + link.target.value - 1, range.last);
  if (page == s.page) return Step::Stay;
  jumpTo(s, category, page);
  return Step::Redraw;
}

// ---- Keys ----

// The next key: from keys while they last, else from the keyboard. Ordinary keys come
// upper-cased.
platform::Key nextKey(std::span<const platform::Key>& keys) {
  if (keys.empty()) return upperCase(screen::readKey());
  const platform::Key k = keys.front();
  keys = keys.subspan(1);
  return upperCase(k);
}

Step find(ViewSession& s) {
  screen::textAttr = viewer.look.selectedAttr;
  screen::gotoXY(2, 1);
  screen::writeText(" Find: ");
  const PageWindow& w = viewer.look.window;
  std::string text = viewer.findText;
  if (!screen::promptEdit(text, std::clamp(w.right - w.left - 12, 1, kMaxFindText)))
    return leaveWith({key::Esc});
  viewer.findText = text.substr(0, kMaxFindText);
  if (s.page < viewer.file.pageCount) searchNext(s);
  return Step::Redraw;
}

Step turnTo(ViewSession& s, int page) {
  if (page == s.page) return Step::Stay;
  s.page = page;
  return Step::Redraw;
}

Step select(ViewSession& s, int link) {
  selectLink(s, link);
  return Step::Stay;
}

Step firstCategory(ViewSession& s) {
  if (viewer.currentCategory == 1) return Step::Stay;
  jumpTo(s, 1, rememberedPage(1));
  return Step::Redraw;
}

Step print(ViewSession& s) {
  printMenu(s);
  viewer.keepBackground = true;
  return Step::Redraw;
}

Step findAgain(ViewSession& s) {
  return s.page < viewer.file.pageCount && searchNext(s) ? Step::Redraw : Step::Stay;
}

constexpr platform::Key kF2 = platform::extendedKey(scan::kF1 + 1);
constexpr platform::Key kF3 = platform::extendedKey(scan::kF1 + 2);
constexpr platform::Key kF4 = platform::extendedKey(scan::kF1 + 3);

// The viewer's keys with a meaning of their own; letters and the bookmark keys follow them.
constexpr screen::KeyAction<Step (*)(ViewSession&)> kViewerKeys[] = {
    {key::Backspace, [](ViewSession& s) { return goBack(s) ? Step::Redraw : Step::Stay; }},
    {key::Enter, [](ViewSession& s) { return linkCount(s) > 0 ? followLink(s) : Step::Stay; }},
    {key::PgUp, [](ViewSession& s) { return turnTo(s, std::max(s.page - 1, s.range.first)); }},
    {key::PgDn, [](ViewSession& s) { return turnTo(s, std::min(s.page + 1, s.range.last)); }},
    {key::CtrlPgUp, [](ViewSession& s) { return turnTo(s, s.range.first); }},
    {key::CtrlPgDn, [](ViewSession& s) { return turnTo(s, s.range.last); }},
    {key::Right,
     [](ViewSession& s) { return select(s, std::min(selectedLink(s) + 1, linkCount(s))); }},
    {key::Down, [](ViewSession& s) { return select(s, linkBelow(s.places, selectedLink(s))); }},
    {key::Left, [](ViewSession& s) { return select(s, std::max(selectedLink(s) - 1, 1)); }},
    {key::Up, [](ViewSession& s) { return select(s, linkAbove(s.places, selectedLink(s))); }},
    {key::Home, [](ViewSession& s) { return select(s, 1); }},
    {key::End, [](ViewSession& s) { return select(s, linkCount(s)); }},
    {key::F1, firstCategory},
    {kF2, print},
    {kF3, find},
    {kF4, findAgain},
};

// A letter: the next link whose text holds it (on a page of more than one link).
Step letterKey(ViewSession& s, char letter) {
  if (linkCount(s) > 1) selectLink(s, letterJump(s.visible, selectedLink(s), letter));
  return Step::Stay;
}

// Ctrl-F1..F10 go to a bookmark, Alt-F1..F10 set one on the page shown.
Step bookmarkKey(ViewSession& s, std::uint8_t code) {
  if (code >= scan::CtrlF1 && code < scan::CtrlF1 + kBookmarkCount) {
    const Bookmark mark = viewer.bookmarks[static_cast<std::size_t>(code - scan::CtrlF1)];
    if (mark.page == 0 || mark.page == s.page) return Step::Stay;
    jumpTo(s, mark.category, mark.page);
    return Step::Redraw;
  }
  if (code >= scan::AltF1 && code < scan::AltF1 + kBookmarkCount) {
    viewer.bookmarks[static_cast<std::size_t>(code - scan::AltF1)] = {viewer.currentCategory,
                                                                      s.page};
    viewer.keepBackground = true;
    return Step::Redraw;
  }
  return Step::Stay;
}

Step act(ViewSession& s, platform::Key k) {
  if (const auto* command = screen::findKey(kViewerKeys, k)) return command->action(s);
  if (k.ch >= 'A' && k.ch <= 'Z') return letterKey(s, static_cast<char>(k.ch));
  if (k.extended()) return bookmarkKey(s, k.scan);
  return Step::Stay;
}

}  // namespace

// ---- The state and the caller's screen ----

void initHelp() {
  dos::checkMemory(kHelpMemory);
  viewer = ViewerState{};
}

void saveAppScreen() {
  if (viewer.appScreen.empty()) {
    if (platform::freeMemory() <= kAppScreenMemory) return;
    viewer.appScreen.cells =
        std::make_unique<platform::Cell[]>(platform::kScreenRows * platform::kScreenColumns);
  }
  std::memcpy(viewer.appScreen.cells.get(), screen::screen().cells, sizeof screen::screen().cells);
}

void restoreAppScreen() {
  if (!viewer.appScreen.empty())
    std::memcpy(screen::screen().cells, viewer.appScreen.cells.get(),
                sizeof screen::screen().cells);
  screen::setWindow(1, 1, platform::kScreenColumns, platform::kScreenRows);
  screen::textAttr = screen::startupAttr;
  screen::gotoXY(1, 24);
}

void openHelp(std::string path) {
  viewer.helpOpen = false;
  viewer.file = HelpFile{};
  const std::size_t name = nameStart(path);
  if (name > 0 && !screen::fileExists(hostPath(path)) && screen::fileExists(path.substr(name)))
    path = path.substr(name);
  OpenResult result = tryOpen(path);
  while (result != OpenResult::Opened) {
    screen::drawPanel("", true, 2, screen::panelAttr, 12, 10, 52, 2, screen::kNoArrows, 0);
    screen::writeText(kNotFoundPrompt);
    screen::writeText("\r\n");
    screen::gotoXY(2, 2);
    if (!screen::promptEdit(path, kMaxPathTyped)) {
      viewer.file = HelpFile{};  // nothing of a failed attempt stays open
      return;
    }
    if (path.find('.', nameStart(path)) == std::string::npos) path += ".hlp";
    result = tryOpen(path);
    if (result != OpenResult::Opened) screen::beep();
    restoreAppScreen();
  }
  viewer.helpOpen = true;
  resetNavigation();
}

// ---- History ----

void pushHistory(const ViewSession& s) {
  viewer.historyPosition = viewer.historyPosition % kHistorySize + 1;
  viewer.history[static_cast<std::size_t>(viewer.historyPosition - 1)] = {viewer.currentCategory,
                                                                          s.page, selectedLink(s)};
}

bool goBack(ViewSession& s) {
  const HistoryEntry entry = viewer.history[static_cast<std::size_t>(viewer.historyPosition - 1)];
  if (entry.page == 0) return false;
  viewer.currentCategory = entry.category;
  s.page = entry.page;
  viewer.selectedLink[static_cast<std::size_t>(entry.page - 1)] =
      static_cast<std::uint8_t>(entry.selectedLink);
  viewer.historyPosition = viewer.historyPosition == 1 ? kHistorySize : viewer.historyPosition - 1;
  return true;
}

// ---- The viewer ----

bool showHelp(int category, std::span<const platform::Key> keys) {
  if (!viewer.helpOpen) return true;
  const int categories = viewer.file.categoryCount;
  if (category >= 1 && category <= categories) viewer.currentCategory = category;
  viewer.currentCategory = std::clamp(viewer.currentCategory, 1, categories);
  ViewSession s;
  s.page = rememberedPage(viewer.currentCategory);
  std::span<const platform::Key> pending = keys;
  // A slide-show step applies its keys to the page already on the screen and draws the page
  // they lead to.
  const bool slideStep = category == kSlideCategory;
  bool draw = !slideStep || pending.empty();
  for (;;) {
    s.range = categoryPages(viewer.file, viewer.currentCategory);
    s.page = std::clamp(s.page, s.range.first, s.range.last);
    if (draw) drawPage(s);
    rememberedPage(viewer.currentCategory) = s.page;
    screen::hideCursor();
    if (slideStep && pending.empty()) return !s.error;
    viewer.keepBackground = false;
    if (!s.error && s.loaded != s.page) loadPage(s);
    if (s.error) return false;

    const platform::Key k = nextKey(pending);
    if (screen::containsKey(viewer.helpExitKeys, k) || k == key::Esc) {
      viewer.helpResult = {k};
      return true;
    }
    const Step step = act(s, k);
    if (step == Step::Leave) return true;
    draw = step == Step::Redraw;
  }
}

}  // namespace vexa::help
