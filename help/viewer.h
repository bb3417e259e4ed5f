// The help viewer: pages of the open help file over the caller's screen, with links,
// categories, history, bookmarks, find, printing and commands. One viewer state exists per
// program and lives for the whole run, so that a later call goes on where the user left off.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_file.h"
#include "platform/keys.h"
#include "screen/screen_save.h"

namespace vexa::help {

// Free memory the viewer's tables need when the program starts, and a copy of the screen.
constexpr std::size_t kHelpMemory = 5302;
constexpr std::size_t kAppScreenMemory = 4000;

constexpr int kHistorySize = 20;
constexpr int kBookmarkCount = 10;
constexpr int kMaxFindText = 30;

// The category that keeps the current one; with no keys showHelp draws the page once and
// returns (a step of a slide show).
constexpr int kSlideCategory = 255;

// Printer emphasis on and off, helpshow's codes around a printed link.
inline constexpr std::string_view kEmphasisOn = "\x1b\x45";
inline constexpr std::string_view kEmphasisOff = "\x1b\x46";

inline constexpr std::string_view kNotFoundPrompt = " Help file not found.  Enter path\\filename:";
constexpr int kMaxPathTyped = 40;  // characters of the path typed in the opening dialogue

struct HistoryEntry {
  int category = 0;
  int page = 0;  // 0: an empty entry
  int selectedLink = 0;
};

struct Bookmark {
  int category = 0;
  int page = 0;  // 0: not set
};

// How a call of showHelp ended: by a key (Esc or one of the exit keys), or by a link that
// hands a value (1..200) to the caller.
struct HelpResult {
  platform::Key key;
  int linkValue = 0;  // 0: it ended by the key
  bool operator==(const HelpResult&) const = default;
};

struct ViewerState {
  bool helpOpen = false;
  HelpFile file;  // with the page last shown in each category (rememberedPage)
  int currentCategory = 1;
  std::vector<std::uint8_t> selectedLink;  // [k - 1]: the selected link of page k, from 1
  std::array<HistoryEntry, kHistorySize> history{};
  int historyPosition = 1;  // 1..kHistorySize
  std::array<Bookmark, kBookmarkCount> bookmarks{};
  std::string findText;  // at most kMaxFindText characters
  int linesPerPage = 66;
  std::string printLinkOn;  // sent to the printer before and after the text of a link
  std::string printLinkOff;
  std::vector<platform::Key> helpExitKeys;  // keys that make showHelp return
  HelpResult helpResult;                    // how the last call ended
  bool keepBackground = false;   // the next page is drawn without the caller's screen around it
  screen::ScreenSave appScreen;  // the caller's screen (saveAppScreen); empty: none
  PageLook look;                 // window and attributes of the page in force
  int printedLines = 0;          // lines on the current printer page
  bool printAborted = false;
};

extern ViewerState viewer;

// At program start: when fewer than kHelpMemory bytes are free, writes "Not enough memory to
// run program." and a new line and ends the program with exit code 0. Otherwise gives the
// state its start values (printLinkOn and printLinkOff empty, linesPerPage 66, no file open).
void initHelp();

// Copies the whole screen into appScreen (taking its memory on first use, when more than
// kAppScreenMemory bytes are free; otherwise nothing is saved).
void saveAppScreen();
// Puts appScreen back when there is one; then window = whole screen, attribute = startupAttr,
// cursor to column 1 of row 24.
void restoreAppScreen();

// Opens the help file at path ("\" is a separator as well as "/"): when it does not exist but
// its bare name does in the current directory, that one. While opening fails, the dialogue
// asks for another path (".hlp" added to a name without an extension); Esc gives up. helpOpen
// tells the result; a file opened resets the navigation (category 1, remembered pages,
// selected links, history, bookmarks).
void openHelp(std::string path);

// Runs the viewer on the open file. category 1..N shows that category, any other value the
// current one (kSlideCategory with empty keys: the page is drawn once and showHelp returns).
// keys are applied before the keyboard is read. Returns false when it stopped on a read error
// (after "Error reading help file"), true otherwise; helpResult tells how it ended: Esc, an
// exit key, or the value of a link that returns one (unchanged after a slide-show step).
bool showHelp(int category, std::span<const platform::Key> keys = {});

}  // namespace vexa::help
