// The help-file reader: the header and category index of a help file, its pages (title, body
// and layout trailer), the codes of a body walked one at a time, and the links found that way.
// Bytes only: nothing here draws, so the fuzz target and the help compiler use it directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::help {

// ---- Limits of the reader ----
constexpr int kMaxCategories = 254;
constexpr int kMaxPages = 2000;
constexpr int kMaxTitle = 80;         // characters of a title
constexpr int kMaxPageText = 5256;    // bytes of title and body together
constexpr int kMaxLinks = 80;         // links of a page that can be selected
constexpr int kMaxCategoryName = 12;  // characters of a category's name

// ---- Layout of the file (numbers are little-endian) ----
inline constexpr std::string_view kSignature = "TV1";
constexpr int kHeaderSize = 18;  // signature, default window, N, M, index and page-table offsets
constexpr int kCategoryNameSize = 13;  // a length byte and 12 characters
constexpr int kTrailerSize = 13;       // window, colour and monochrome attributes, border style

// Bytes with a meaning of their own in a page body.
namespace code {
constexpr std::uint8_t kRepeat = 0;     // 0 n c: c n times; 0 0 d x: a show point
constexpr std::uint8_t kLink = 1;       // opens a link (target bytes follow) or closes it
constexpr std::uint8_t kAttribute = 2;  // 2 c m: the current attribute on colour / monochrome
constexpr std::uint8_t kLineEnd = 13;   // carriage return: the next line
constexpr std::uint8_t kAction = 255;   // the category byte of an action link
constexpr std::uint8_t kOverlay = 255;  // the page byte of an overlay link
constexpr std::uint8_t kTextAttr = 0;   // attribute value: back to the text attribute
constexpr std::uint8_t kBlink = 128;    // attribute value: switch the blink bit
}  // namespace code

// What a link with the category byte 255 does, by its value.
namespace action {
constexpr int kBack = 0;
constexpr int kFirstReturn = 1;  // 1..200: end the viewer and hand the value to the caller
constexpr int kLastReturn = 200;
constexpr int kCommandWaitNext = 246;  // 246..249: run the link's command
constexpr int kCommandNext = 247;
constexpr int kCommandWait = 248;
constexpr int kCommand = 249;
constexpr int kPrompt = 250;  // the command prompt or shell
constexpr int kPrintAll = 252;
constexpr int kPrintCategory = 253;
constexpr int kPrintPage = 254;
}  // namespace action

// A page window: the columns and rows of its border (absolute, from 1).
struct PageWindow {
  int left = 1, top = 1, right = 80, bottom = 25;
  int innerWidth() const { return right - left - 1; }
  int innerHeight() const { return bottom - top - 1; }
};

// The layout trailer of a page as stored.
struct PageTrailer {
  std::uint8_t left = 0, top = 0, right = 0, bottom = 0;
  std::array<std::uint8_t, 4> colour{};  // frame, text, link, selected link on a colour display
  std::array<std::uint8_t, 4> mono{};    // the same on a monochrome display
  std::uint8_t borderStyle = 0;
};

// The window and attributes pages are drawn with; each page read updates them from its trailer.
struct PageLook {
  PageWindow window;
  std::uint8_t frameAttr = 0;     // border and title
  std::uint8_t textAttr = 0;      // ordinary text and the window's background
  std::uint8_t linkAttr = 0;      // a link
  std::uint8_t selectedAttr = 0;  // the selected link, and the viewer's prompt line
  int borderStyle = 0;
};

// Where a help file's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies size bytes at offset into out; false when they are not all there.
  virtual bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out) = 0;
};

// An open help file: header fields, category index, the page last shown in each category.
struct HelpFile {
  std::string name;
  PageWindow defaultWindow;
  int categoryCount = 0;  // N, 1..kMaxCategories
  int pageCount = 0;      // M, 1..kMaxPages
  std::uint32_t indexOffset = 0;
  std::uint32_t pageTableOffset = 0;
  std::vector<int> categoryFirstPage;     // [k - 1]: first page of category k; strictly rising
  std::vector<std::string> categoryName;  // [k - 1]: at most kMaxCategoryName characters
  std::vector<int> rememberedPage;        // [k - 1]: page last shown in category k
  std::unique_ptr<ByteSource> source;
};

enum class OpenResult {
  Opened,
  NotFound,     // the file cannot be opened
  NotHelpFile,  // it does not start with the signature
  ReadError,    // header or index cut short, or beyond the reader's limits
};

// Opens the help file at path (a regular file: a pipe or a device is not found, since reading it
// could wait for ever): checks the signature, reads the header and the category index
// and sets every category's remembered page to its first page. A file whose counts lie beyond
// the reader's limits, or whose categories do not start at rising pages within 1..M, is a
// read error.
OpenResult openHelpFile(const std::string& path, HelpFile& file);
// The same over bytes in memory; name is what messages call the file.
OpenResult openHelpBytes(std::vector<std::uint8_t> bytes, std::string name, HelpFile& file);

// The pages of category k (1..N): first .. last.
struct PageRange {
  int first = 1, last = 1;
};
PageRange categoryPages(const HelpFile& file, int category);
// The category holding page: the last one whose first page is not above it (0 when none is).
int categoryOfPage(const HelpFile& file, int page);

// One page as read.
struct Page {
  int number = 0;
  std::string title;  // without its carriage return; the first byte may be a control character
  std::string body;
  PageTrailer trailer;
  std::size_t size = 0;            // bytes of title and body in the file
  std::vector<std::size_t> links;  // body offsets of the opening link markers: link k at [k - 1]
};

// Reads page k (1..M): title, body and trailer, and scans the body for links. False on any
// failure: a page outside 1..M, offsets that do not make a page, a title and body longer than
// kMaxPageText, or bytes that are not there.
bool readPage(HelpFile& file, int k, Page& page);

// The control character a title starts with (a code below 31: the window is cleared first,
// and 1..6 choose the transition), or -1 when it has none. The title shown leaves it out.
int titleControl(std::string_view title);
std::string_view shownTitle(std::string_view title);

// Applies a trailer to the look in force: the window always (brought onto the screen with at
// least one cell inside), each attribute only when it is not 0 (the colour or the monochrome
// set as colour says), and the border style.
void applyTrailer(const PageTrailer& trailer, bool colour, PageLook& look);

// ---- The body, code by code ----

// Where a link leads: a category (0 the current one, 1..N, or code::kAction) and a page or
// action value; an overlay link opens its target over the page shown.
struct LinkTarget {
  std::uint8_t category = 0;
  std::uint8_t value = 0;
  bool overlay = false;
};

// True for a link that runs its own text as a command (actions 246..249).
bool isCommandLink(const LinkTarget& target);

enum class CodeKind {
  Character,  // ch, drawn in the current attribute
  LineEnd,
  Attribute,  // colour, mono
  LinkOpen,   // target
  LinkClose,
  Repeat,     // ch, count times
  ShowPoint,  // delay; after: the byte passed over, or -1 when the body ended before it
  Cut,        // the rest of the body, too short for the code it starts
};

struct BodyCode {
  CodeKind kind = CodeKind::Cut;
  std::size_t at = 0;    // offset in the body
  std::size_t size = 0;  // bytes the code takes
  std::uint8_t ch = 0;
  int count = 0;
  std::uint8_t colour = 0, mono = 0;
  LinkTarget target;
  int delay = 0;
  int after = -1;
};

// Walks a body code by code as the drawing does, telling opening from closing link markers.
class BodyWalker {
 public:
  explicit BodyWalker(std::string_view body) : body_(body) {}
  explicit BodyWalker(std::string&&) = delete;  // the walker keeps a view: the body must live on
  // The next code; false at the end of the body. A code cut short by the end comes as Cut.
  bool next(BodyCode& code);
  bool inLink() const { return inLink_; }

 private:
  std::string_view body_;
  std::size_t pos_ = 0;
  bool inLink_ = false;
};

// The link scan: the body offsets of the opening markers in order (at most kMaxLinks; the
// links after those are drawn but cannot be selected).
std::vector<std::size_t> scanLinks(std::string_view body);

// A link's text read from its opening marker: what the drawing shows of it and, for a command
// link, the command it runs.
struct LinkText {
  LinkTarget target;
  std::string text;        // its characters, repeats expanded, without attribute codes
  std::size_t hidden = 0;  // leading characters not drawn: a command link's "[command]"
  std::string command;     // for a command link: the command run
  std::string visible() const { return text.substr(hidden); }
};

// The link whose opening marker is at offset marker of body (an offset from scanLinks).
LinkText linkText(std::string_view body, std::size_t marker);

// The command-link rule on a link's text: "[command]label" runs command and shows label; with
// command or label empty the bracketed part is still not shown but the whole text is the
// command; otherwise (no leading "[", or no "]") the whole text is shown and run.
void splitCommandText(std::string_view text, std::string& command, std::size_t& hidden);

}  // namespace vexa::help
