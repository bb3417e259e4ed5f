// Compiling help source: a line at a time into categories and pages, with each page's text
// turned into body codes; links are checked (and labels filled in) once every page is known.
#include "tools/helpc/help_source.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "platform/host_text.h"
#include "tools/helpc/source_text.h"

namespace vexa::helpc {

namespace {

namespace code = help::code;
using Quad = std::array<int, 4>;

// Used where neither the page nor the file gives a window. The order is left, top, right, bottom,
// counted from 1 with both edges included.
constexpr Quad kFullScreen = {1, 1, 80, 25};
// A page's monochrome attributes when none are given: bright frame, normal text, bright links,
// reverse selection.
constexpr Quad kMonoRoles = {0x0F, 0x07, 0x0F, 0x70};
constexpr int kDefaultBorder = 2;
constexpr int kLastControl = 30;  // a title's first byte below 31 is its control character

// Settings of one page, or the file's defaults for every page: each given or not.
struct Settings {
  // Not given differs from given as 0: trailerOf goes from the page to the file's defaults to a
  // built-in value for each setting by itself.
  std::optional<Quad> window, colour, mono;
  std::optional<int> border;
};

// A link whose target is checked, and for a label or a name filled in, once every page is
// known.
struct LinkRef {
  // An index and an offset, not pointers, because the list of pages and the bodies still grow
  // while links are collected.
  std::size_t page = 0;  // index of the page that holds the link
  std::size_t at = 0;    // offset of the link's category byte in its body
  bool overlay = false;
  int line = 0;
  // At most one of label, name and category is filled; resolve tests them in that order. With none
  // of them the link stays in its own category.
  std::string label;   // a "@label" target
  std::string name;    // a category named in the link
  int category = 0;    // 0: the page's own; else the number given with '#'
  int pageNumber = 0;  // page within that category (0: the one shown last)
};

// A page under construction: startPage adds it, the lines after it fill it, and finishPage closes
// and checks it before another page or category starts.
struct SourcePage {
  int line = 0;
  std::size_t category = 0;  // index into the categories
  std::string title;         // without the control character
  // Kept apart from the title until finish puts it in front as the first byte; it counts towards
  // the title's length.
  std::optional<int> control;
  Settings settings;
  std::string body;
  std::vector<int> textLines;  // the source line of each line of the text
  // Set by the first '|' line. From then on labels, transitions and settings are refused, and each
  // further text line is preceded by a line end.
  bool hasText = false;
  bool inLink = false;
  int linkLine = 0;
  int links = 0;
  int showPoints = 0;
  std::optional<std::size_t> defaultAfter;  // the after-byte the last show point got by default
};

struct SourceCategory {
  std::string name;
  // Stays false for a name in double quotes: such a category is reached by '#' and its number or
  // through a page label.
  bool named = false;  // reachable by its name in links
  int line = 0;
};

// The monochrome attribute that stands in for a colour one, as the console maps colours.
int monoFor(int colour) {
  // Tested first, because the ranges below would change these values: 0 would come out as 0x07.
  if (colour == 0 || colour == code::kBlink) return colour;
  // From 16 up the attribute has a background colour or blinks, so it becomes reverse video: 0x1E
  // gives 0x70, while 0x0E gives 0x0F and 0x03 gives 0x07.
  if (colour >= 16) return 0x70;
  return colour >= 8 ? 0x0F : 0x07;
}

// The blank-separated words of text; a double-quoted word keeps its blanks (quotes included).
std::vector<std::string_view> splitWords(std::string_view text) {
  // The words are views into text and hold no copy, so they last only as long as the text does.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::size_t end = i + 1;
    // A quote counts only at the start of a word: ab"c d" splits into ab"c and d". A quoted word
    // without its closing quote runs to the end of the text.
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      end = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    }
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

std::string quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// The '}' that closes the code opened at text[open], passing over double-quoted words (so that
// {rep 3 "}"} works); npos when there is none.
std::size_t closingBrace(std::string_view text, std::size_t open) {
  // Each quote flips the state, so an unpaired quote inside a code hides the braces after it until
  // another quote comes.
  bool inQuotes = false;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '"') inQuotes = !inQuotes;
    if (text[i] == '}' && !inQuotes) return i;
  }
  return std::string_view::npos;
}

// Takes the source in one pass and keeps what it finds in lists, then builds the book in finish.
// Mistakes are recorded and reading goes on, so one run can report many. While scope_ is Page, the
// open page is pages_.back(). Call finish once, after the last line.
class Compiler {
 public:
  // Keeps a reference to the result, which must outlive the compiler.
  explicit Compiler(CompileResult& result) : r_(result) {}
  void readLine(std::string_view text, int line);
  void finish();

 private:
  // File lasts until the first category line, Category from there to the next page line, and Page
  // until another category line.
  enum class Scope { File, Category, Page };

  // Recording an error does not stop the compiler, but one is enough to make CompileResult::ok
  // false.
  void error(int line, std::string message) {
    r_.diagnostics.push_back({line, false, std::move(message)});
  }
  void directive(std::string_view keyword, std::string_view rest, int line);
  // The pointer leads into defaults_ or into the open page, so use it before another page is
  // added; null means the error has been reported.
  Settings* settingsFor(std::string_view keyword, int line);
  bool numbers(std::string_view rest, int line, std::string_view what, int lowest, int highest,
               Quad& out);
  bool windowFits(const Quad& w, int line);
  void startCategory(std::string_view rest, int line);
  void startPage(std::string_view rest, int line);
  bool quotedText(std::string_view rest, int line, std::string_view what, std::string& out);
  bool plainText(std::string_view text, int line, std::string_view what, std::string& out);
  void textLine(std::string_view text, int line);
  bool character(std::string_view text, std::size_t& i, int line, std::string& out);
  void inlineCode(std::string_view content, int line);
  std::optional<int> byteValue(std::string_view word, int line, std::string_view what, int lowest,
                               int highest);
  void link(std::vector<std::string_view> words, int line);
  void finishPage();
  void checkFit(const SourcePage& page);
  void resolve(const LinkRef& ref);
  help::PageTrailer trailerOf(const SourcePage& page) const;

  CompileResult& r_;
  Scope scope_ = Scope::File;
  Settings defaults_;
  // In source order. Links count categories from 1, so index k is written as k + 1.
  std::vector<SourceCategory> categories_;
  std::vector<SourcePage> pages_;
  // Links to pages only; a link with an action is complete when it is read and never gets here.
  std::vector<LinkRef> refs_;
  std::map<std::string, std::size_t, std::less<>> labels_;  // label -> page index
};

// ---- Lines and settings ----

void Compiler::readLine(std::string_view text, int line) {
  // Lets source with CR LF line ends read the same as source with LF alone.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const std::size_t first = text.find_first_not_of(" \t");
  // Blank lines and comment lines leave no trace, even between two lines of page text. An empty
  // line on the page needs a '|' of its own.
  if (first == std::string_view::npos || text[first] == '#') return;
  // Everything after the bar is text, leading blanks included, while the indentation before the
  // bar is dropped. A '#' after the bar is an ordinary character.
  if (text[first] == '|') return textLine(text.substr(first + 1), line);
  const std::size_t end = std::min(text.find_first_of(" \t", first), text.size());
  directive(text.substr(first, end - first), text.substr(end), line);
}

void Compiler::directive(std::string_view keyword, std::string_view rest, int line) {
  if (keyword == "category") return startCategory(rest, line);
  if (keyword == "page") return startPage(rest, line);
  if (keyword == "label" || keyword == "transition") {
    if (scope_ != Scope::Page || pages_.back().hasText) {
      error(line, quoted(keyword) + " belongs to a page, before its text");
      return;
    }
    SourcePage& page = pages_.back();
    const std::vector<std::string_view> words = splitWords(rest);
    const std::string_view word = words.empty() ? std::string_view() : words[0];
    if (words.size() != 1) {
      error(line, quoted(keyword) + " needs one word");
    } else if (keyword == "label") {
      // A label already in use keeps its first page. A page may have several labels, since each
      // label line adds its own entry.
      if (!isName(word))
        error(line,
              "label " + quoted(word) + " is not a name (a letter, then letters, digits, _ - .)");
      else if (labels_.count(word) != 0)
        error(line, "a second page labelled " + quoted(word));
      else
        labels_.emplace(std::string(word), pages_.size() - 1);
    } else if (const auto named = valueOf(kTransitions, word)) {
      // A later transition line on the same page replaces an earlier one.
      page.control = *named;
    } else if (const auto number = parseNumber(word); number && *number <= kLastControl) {
      page.control = *number;
    } else {
      error(line, "transition " + quoted(word) +
                      " is none of top, bottom, left, right, edges, middle, clear or 0..30");
    }
    return;
  }
  Settings* settings = settingsFor(keyword, line);
  if (settings == nullptr) return;
  // Filled first and stored only when the whole line is valid, so a bad line leaves an earlier
  // setting as it was.
  Quad values{};
  if (keyword == "window") {
    // The range check allows up to 80 for all four numbers; windowFits then applies the limit of
    // 25 rows and the order of the edges.
    if (numbers(rest, line, "window needs four numbers: left top right bottom", 1, 80, values) &&
        windowFits(values, line))
      settings->window = values;
  } else if (keyword == "colour" || keyword == "mono") {
    if (numbers(rest, line, quoted(keyword) + " needs four attributes: frame text link selected", 0,
                255, values))
      (keyword == "colour" ? settings->colour : settings->mono) = values;
  } else {  // border
    const std::vector<std::string_view> words = splitWords(rest);
    const auto named = words.size() == 1 ? valueOf(kBorders, words[0]) : std::nullopt;
    const auto number = words.size() == 1 ? parseNumber(words[0]) : std::nullopt;
    if (named)
      settings->border = *named;
    else if (number && *number <= 255)
      settings->border = *number;
    else
      error(line, "border needs one of none, single, double or a number 0..255");
  }
}

// The settings a window, colour, mono or border line changes: the file's defaults before the
// first category, or the page it is in (before its text).
Settings* Compiler::settingsFor(std::string_view keyword, int line) {
  // directive passes on every keyword it does not handle itself, so this is where a misspelt one
  // is reported.
  if (keyword != "window" && keyword != "colour" && keyword != "mono" && keyword != "border") {
    error(line, "unknown setting " + quoted(keyword));
    return nullptr;
  }
  // The defaults can change only before the first category. They are final by the time any page is
  // checked, which lets finishPage work out a page's window at once.
  if (scope_ == Scope::File) return &defaults_;
  if (scope_ == Scope::Page && !pages_.back().hasText) return &pages_.back().settings;
  error(line,
        quoted(keyword) + (scope_ == Scope::Page ? " goes before the page's text"
                                                 : " belongs at the top of the file or to a page"));
  return nullptr;
}

bool Compiler::numbers(std::string_view rest, int line, std::string_view what, int lowest,
                       int highest, Quad& out) {
  const std::vector<std::string_view> words = splitWords(rest);
  // what serves twice: as the whole message when the count is wrong, and as the start of
  // byteValue's message when one number is bad.
  if (words.size() != out.size()) {
    error(line, std::string(what));
    return false;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto value = byteValue(words[i], line, what, lowest, highest);
    // byteValue has already reported the problem. out may be partly filled here, so callers use it
    // only on true.
    if (!value) return false;
    out[i] = *value;
  }
  return true;
}

bool Compiler::windowFits(const Quad& w, int line) {
  const auto [left, top, right, bottom] = w;
  // The border takes one cell on each side, so the edges must lie at least two apart: 1 1 3 3
  // leaves one cell inside, while 1 1 2 3 is refused because 2 <= 1 + 1.
  if (right <= left + 1 || bottom <= top + 1 || right > 80 || bottom > 25) {
    error(line, "window " + std::to_string(left) + " " + std::to_string(top) + " " +
                    std::to_string(right) + " " + std::to_string(bottom) +
                    " does not fit the 80 x 25 screen with a cell inside its border");
    return false;
  }
  return true;
}

void Compiler::startCategory(std::string_view rest, int line) {
  // Must come before anything new is added, because finishPage works on the last page in the list.
  if (scope_ == Scope::Page) finishPage();
  SourceCategory category;
  category.line = line;
  const std::vector<std::string_view> words = splitWords(rest);
  // Link words are refused as names because link looks for actions first, and a category with such
  // a name could not be told from the action.
  if (words.size() == 1 && isName(words[0]) && !isLinkWord(words[0])) {
    category.name = words[0];
    category.named = true;
    for (const SourceCategory& other : categories_)
      if (other.named && other.name == category.name)
        error(line, "a second category named " + quoted(category.name));
  } else if (!rest.empty() && rest.find('"') != std::string_view::npos) {
    // A quoted name may hold any text and may occur twice, since links never search for it.
    quotedText(rest, line, "category name", category.name);
  } else {
    error(line,
          "category needs a name (a letter, then letters, digits, _ - .; not a link word)"
          " or a name in double quotes");
  }
  if (category.name.size() > static_cast<std::size_t>(help::kMaxCategoryName))
    error(line, "category name " + quoted(category.name) + " is longer than 12 characters");
  // Equality makes the message appear once, at the 255th category, and not again for each one
  // after it.
  if (categories_.size() == static_cast<std::size_t>(help::kMaxCategories))
    error(line, "more than 254 categories");
  // Added even after an error, so that the pages that follow have a category and do not each cause
  // a further message.
  categories_.push_back(std::move(category));
  scope_ = Scope::Category;
}

void Compiler::startPage(std::string_view rest, int line) {
  if (scope_ == Scope::File) {
    error(line, "a page before the first category");
    return;
  }
  if (scope_ == Scope::Page) finishPage();
  SourcePage page;
  page.line = line;
  page.category = categories_.size() - 1;
  // The page is added even if its title is bad. Its text lines then still have a page to go to and
  // are checked in the same run.
  quotedText(rest, line, "title", page.title);
  if (pages_.size() == static_cast<std::size_t>(help::kMaxPages))
    error(line, "more than 2000 pages");
  pages_.push_back(std::move(page));
  scope_ = Scope::Page;
}

// ---- Titles, names and page text ----

// The text between the first and the last double quote of rest, which must open and close it.
bool Compiler::quotedText(std::string_view rest, int line, std::string_view what,
                          std::string& out) {
  const std::size_t open = rest.find_first_not_of(" \t");
  const std::size_t close = rest.find_last_not_of(" \t");
  // A lone quote is both first and last, which close == open catches. Quotes between the outer two
  // belong to the text: "say "hi"" gives say "hi", while "a" b is refused.
  if (open == std::string_view::npos || rest[open] != '"' || close == open || rest[close] != '"') {
    error(line, "the " + std::string(what) + " goes in double quotes");
    return false;
  }
  return plainText(rest.substr(open + 1, close - open - 1), line, what, out);
}

// Text of a title or a category name: characters, "{{" and "{char N}".
bool Compiler::plainText(std::string_view text, int line, std::string_view what, std::string& out) {
  // Characters are appended to out as they are read, so after a failure out may hold the part
  // before the mistake.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '{') {
      if (!character(text, i, line, out)) return false;
      continue;
    }
    if (text.substr(i, 2) == "{{") {
      out += '{';
      i += 2;
      continue;
    }
    const std::size_t close = text.find('}', i);
    // Without a closing brace the length is 0, which gives no words, so the case ends in the
    // message for a wrong code below.
    const std::vector<std::string_view> words =
        splitWords(text.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1));
    const auto value = words.size() == 2 && words[0] == "char"
                           ? byteValue(words[1], line, "{char N}", 0, 255)
                           : std::nullopt;
    if (!value) {
      // Only a code of the wrong form is reported here; for a bad number byteValue has already
      // given its own message.
      if (words.size() != 2 || words[0] != "char")
        error(line, "a " + std::string(what) + " holds only characters, {{ and {char N}");
      return false;
    }
    if (*value == code::kLineEnd) {
      error(line, "a " + std::string(what) + " cannot hold {char 13}, the end of a line");
      return false;
    }
    out += static_cast<char>(*value);
    i = close + 1;
  }
  return true;
}

// One character of the source at text[i] (moved past it) as its code page 437 byte.
bool Compiler::character(std::string_view text, std::size_t& i, int line, std::string& out) {
  char32_t c = 0;
  const std::size_t length = platform::decodeUtf8(text, i, c);
  if (length == 0) {
    error(line, "the source is not valid UTF-8 here");
    return false;
  }
  // Control characters are refused even though their byte values have glyphs in code page 437;
  // {char N} asks for such a glyph openly.
  if (c < 0x20 || c == 0x7F) {
    error(line, c == '\t' ? std::string("a tab in the text: use blanks")
                          : "control character " + std::to_string(c) +
                                " in the text: write {char N} for a glyph");
    return false;
  }
  const int b = cp437Byte(c);
  if (b < 0) {
    error(line, "'" + std::string(text.substr(i, length)) + "' has no form in code page 437");
    return false;
  }
  out += static_cast<char>(b);
  // i moves only on success, so a caller must stop on false or it would meet the same character
  // again.
  i += length;
  return true;
}

void Compiler::textLine(std::string_view text, int line) {
  if (scope_ != Scope::Page) {
    error(line, "page text outside a page");
    return;
  }
  SourcePage& page = pages_.back();
  // A line end goes between two text lines and not after the last: three lines give two line ends.
  if (page.hasText) page.body += static_cast<char>(code::kLineEnd);
  page.hasText = true;
  page.textLines.push_back(line);
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 2) == "{{") {
      page.body += '{';
      i += 2;
    } else if (text[i] == '{') {
      const std::size_t close = closingBrace(text, i);
      if (close == std::string_view::npos) {
        // The rest of this line is given up, since nothing shows where the code was meant to stop.
        // Reading goes on with the next line.
        error(line, "'{' without a closing '}' (write {{ for the character)");
        return;
      }
      // A wrong code does not end the line: reading resumes after its brace, so several mistakes
      // in one line are each reported.
      inlineCode(text.substr(i + 1, close - i - 1), line);
      i = close + 1;
    } else {
      // Converted into a string of its own first, so that the byte can be compared with the code
      // bytes before it enters the body.
      std::string glyph;
      if (!character(text, i, line, glyph)) return;
      const auto b = static_cast<std::uint8_t>(glyph[0]);
      // The glyphs of the code bytes go in as a repeat of one.
      if (b == code::kLink || b == code::kAttribute || b == code::kLineEnd)
        page.body += std::string{static_cast<char>(code::kRepeat), 1, glyph[0]};
      else
        page.body += glyph;
    }
  }
}

// Both limits are included. An empty result means that the error has been reported, so callers
// simply give up.
std::optional<int> Compiler::byteValue(std::string_view word, int line, std::string_view what,
                                       int lowest, int highest) {
  const auto value = parseNumber(word);
  if (!value) {
    error(line, std::string(what) + ": " + quoted(word) + " is not a number");
    return std::nullopt;
  }
  if (*value < lowest || *value > highest) {
    error(line, std::string(what) + ": " + std::to_string(*value) + " is not in " +
                    std::to_string(lowest) + ".." + std::to_string(highest));
    return std::nullopt;
  }
  return value;
}

void Compiler::inlineCode(std::string_view content, int line) {
  SourcePage& page = pages_.back();
  std::string& body = page.body;
  const std::vector<std::string_view> w = splitWords(content);
  const std::string_view name = w.empty() ? std::string_view() : w[0];
  const auto put = [&](std::initializer_list<int> bytes) {
    for (const int b : bytes) body += static_cast<char>(b);
  };
  // The words text and blink stand for special attribute values; anything else must be a number
  // 0..255.
  const auto attribute = [&](std::string_view word) -> std::optional<int> {
    if (word == "text") return code::kTextAttr;
    if (word == "blink") return code::kBlink;
    return byteValue(word, line, "{attr}", 0, 255);
  };

  if (name == "char" && w.size() == 2) {
    const auto n = byteValue(w[1], line, "{char N}", 0, 255);
    if (!n) return;
    // These values would be read as codes if they stood alone in the body, so they go in as a
    // repeat of one.
    if (*n <= code::kAttribute || *n == code::kLineEnd)
      put({code::kRepeat, 1, *n});
    else
      put({*n});
  } else if (name == "byte" && w.size() == 2) {
    // Puts the byte in as it is, without the repeat that {char N} uses, so the value may act as a
    // code. It does not change the page's count of links or show points, nor whether a link is
    // open.
    if (const auto n = byteValue(w[1], line, "{byte N}", 0, 255)) put({*n});
  } else if (name == "rep" && w.size() == 3) {
    // The count starts at 1 because a repeat with count 0 is how a show point is written.
    const auto n = byteValue(w[1], line, "{rep N C}", 1, 255);
    std::optional<int> c;
    const std::string_view given = w[2];
    if (given.size() >= 2 && given.front() == '"' && given.back() == '"') {
      const std::string_view inside = given.substr(1, given.size() - 2);
      std::string glyph;
      std::size_t i = 0;
      // After one character i must have reached the end: with "ab" it stands at 1 of 2, which is
      // an error. When the character itself fails, glyph stays empty and the message has already
      // been given.
      if (inside.empty() || (character(inside, i, line, glyph) && i != inside.size()))
        error(line, "{rep N C}: C is one character in double quotes, or a number");
      else if (!glyph.empty())
        c = static_cast<std::uint8_t>(glyph[0]);
    } else {
      c = byteValue(given, line, "{rep N C}", 0, 255);
    }
    // Both operands are checked before this test, so one code can report a bad count and a bad
    // character together.
    if (n && c) put({code::kRepeat, *n, *c});
  } else if (name == "attr" && (w.size() == 2 || w.size() == 3)) {
    // With one operand the monochrome attribute is derived from the colour by monoFor; a second
    // operand is taken as given.
    const auto c = attribute(w[1]);
    const auto m = w.size() == 3 ? attribute(w[2])
                   : c           ? std::optional<int>(monoFor(*c))
                                 : std::nullopt;
    if (c && m) put({code::kAttribute, *c, *m});
  } else if (name == "show" && w.size() <= 3) {
    const auto d = w.size() >= 2 ? byteValue(w[1], line, "{show D}", 0, 255) : 0;
    const auto x = w.size() == 3 ? byteValue(w[2], line, "{show D X}", 0, 255) : 0;
    if (!d || !x) return;
    put({code::kRepeat, 0, *d, *x});
    ++page.showPoints;
    // Remembers where the after-byte lies only if it was left out in the source. A later show
    // point that gives it clears this again.
    page.defaultAfter = w.size() == 3 ? std::nullopt : std::optional(body.size() - 1);
  } else if (name == "link") {
    link({w.begin() + 1, w.end()}, line);
  } else if (name == "/link" && w.size() == 1) {
    if (!page.inLink) {
      error(line, "{/link} without a link open");
      return;
    }
    // The same byte opens and closes a link; at the opening it is followed by the category byte
    // and the target.
    put({code::kLink});
    page.inLink = false;
  } else {
    error(line, "unknown code {" + std::string(content) + "}");
  }
}

// ---- Links, and the checks once every page is known ----

void Compiler::link(std::vector<std::string_view> w, int line) {
  SourcePage& page = pages_.back();
  if (page.inLink) {
    error(line, "a link inside a link: close the first one with {/link}");
    return;
  }
  LinkRef ref;
  ref.page = pages_.size() - 1;
  ref.line = line;
  ref.overlay = !w.empty() && w[0] == "overlay";
  // Removed so that the target forms below have the same positions with and without overlay.
  if (ref.overlay) w.erase(w.begin());
  if (w.empty()) {
    error(line, "{link} needs a target");
    return;
  }
  std::string words;
  // Joined with single blanks so that an action of several words can be looked up as one string,
  // however the source spaces it.
  for (const std::string_view word : w) words += (words.empty() ? "" : " ") + std::string(word);
  const int highestPage = ref.overlay ? 255 : 254;  // without overlay, 255 marks an overlay
  // Actions are tried before all other forms of target.
  std::optional<int> action = valueOf(kLinkActions, words);
  bool checked = false;  // an action: nothing to resolve later
  if (action) {
    checked = true;
  } else if (w[0] == "return" && w.size() == 2) {
    action = byteValue(w[1], line, "{link return V}", 1, kLastReturn);
    if (!action) return;
    checked = true;
  } else if (w[0] == "action" && w.size() == 2) {
    action = byteValue(w[1], line, "{link action V}", 0, highestPage);
    if (!action) return;
    checked = true;
  } else if (w.size() == 1 && w[0].size() > 1 && w[0][0] == '@') {
    ref.label = w[0].substr(1);
  } else if (w.size() == 1 && parseNumber(w[0])) {
    const auto p = byteValue(w[0], line, "{link N}", 0, highestPage);
    if (!p) return;
    ref.pageNumber = *p;
  } else if (w.size() <= 2 && (w[0].size() > 1 && w[0][0] == '#')) {
    // Both numbers are read before either is tested, so both can be reported. A page left out
    // counts as 0.
    const auto k = byteValue(w[0].substr(1), line, "{link #K}", 1, help::kMaxCategories);
    const auto p = w.size() == 2 ? byteValue(w[1], line, "{link #K N}", 0, highestPage) : 0;
    if (!k || !p) return;
    ref.category = *k;
    ref.pageNumber = *p;
  } else if (w.size() <= 2 && isName(w[0]) && !isLinkWord(w[0])) {
    const auto p = w.size() == 2 ? byteValue(w[1], line, "{link NAME N}", 0, highestPage) : 0;
    if (!p) return;
    ref.name = w[0];
    ref.pageNumber = *p;
  } else {
    error(line, "{link " + words + "}: unknown target");
    return;
  }
  // Equality reports the excess once per page, at the first link too many.
  if (++page.links == help::kMaxLinks + 1) error(line, "more than 80 links on one page");
  page.body += static_cast<char>(code::kLink);
  // The offset just after the link byte. The category byte goes there, then the overlay byte if
  // there is one, then the page or action value.
  ref.at = page.body.size();
  // For a page target both bytes stay 0 until resolve writes them; their places are already taken,
  // so no later offset moves.
  const int category = checked ? code::kAction : 0;
  const int value = checked ? *action : 0;
  page.body += static_cast<char>(category);
  if (ref.overlay) page.body += static_cast<char>(code::kOverlay);
  page.body += static_cast<char>(value);
  page.inLink = true;
  page.linkLine = line;
  if (!checked) refs_.push_back(std::move(ref));
}

void Compiler::finishPage() {
  SourcePage& page = pages_.back();
  if (page.inLink) error(page.linkLine, "the link is not closed by the end of its page");
  page.inLink = false;
  // An after-byte that was only a default is dropped if nothing follows it. A text ending in {show
  // 5} is stored as repeat, 0, 5, while {show 5 0} keeps its last 0. No link offset changes, since
  // only the final byte goes.
  if (page.defaultAfter && *page.defaultAfter + 1 == page.body.size()) page.body.pop_back();
  const std::size_t titleLength = page.title.size() + (page.control ? 1 : 0);
  if (titleLength > static_cast<std::size_t>(help::kMaxTitle))
    error(page.line, "the title is " + std::to_string(titleLength) +
                         " characters long; at most 80 fit (a transition counts as one)");
  // Such a byte would be taken for the control character when the page is read.
  if (!page.control && !page.title.empty() &&
      static_cast<std::uint8_t>(page.title[0]) <= kLastControl)
    error(page.line, "a title cannot start with a character below 31 unless it has a transition");
  // A title below the maximum length takes one byte more than its characters, a full one does not.
  // With 10 characters, 10 + 1 leaves 5245 of 5256 bytes for the body; with 80, 5176 remain.
  const std::size_t size = titleLength +
                           (titleLength < static_cast<std::size_t>(help::kMaxTitle) ? 1 : 0) +
                           page.body.size();
  if (size > static_cast<std::size_t>(help::kMaxPageText))
    error(page.line,
          "the page holds " + std::to_string(size) + " bytes of title and text; at most 5256 fit");
  if (page.showPoints == 0)
    r_.diagnostics.push_back(
        {page.line, true, "the page's text has no show point ({show}): only its frame will show"});
  checkFit(page);
}

// Warns, once for each source line, about characters other than blanks that fall outside the
// inside of the page's window: the viewer cuts them off. The body is walked as it is drawn.
void Compiler::checkFit(const SourcePage& page) {
  const help::PageTrailer t = trailerOf(page);
  // Both border columns are taken off, and likewise both rows for the height: a window 10 5 30 10
  // has 19 columns and 4 rows inside.
  const int width = t.right - t.left - 1;
  const int height = t.bottom - t.top - 1;
  std::size_t textLine = 0;  // index into page.textLines
  int column = 1;
  int row = 1;
  std::size_t hidden = 0;  // characters of a command link's "[command]", which are not drawn
  int widest = 0;          // the last column of this source line with a character drawn
  bool below = false;      // a character of this source line falls below the inside
  const auto report = [&] {
    if (widest <= width && !below) return;
    // {byte N} can put in a line end that has no source line of its own, so the index may pass the
    // end of the list and is held at its last entry.
    const int line = page.textLines.empty()
                         ? page.line
                         : page.textLines[std::min(textLine, page.textLines.size() - 1)];
    std::string message = "the text runs ";
    if (widest > width)
      message += "to column " + std::to_string(widest) + " of a window " + std::to_string(width) +
                 " columns wide inside";
    if (widest > width && below) message += ", and ";
    if (below) message += "below the " + std::to_string(height) + " lines inside its window";
    r_.diagnostics.push_back({line, true, message + ": it will be cut off"});
    widest = 0;
    below = false;
  };
  const auto put = [&](std::uint8_t ch) {
    if (hidden > 0) {
      --hidden;
      return;
    }
    // Blanks move the column but never cause a warning, so trailing blanks may run past the edge.
    if (ch != ' ') {
      widest = std::max(widest, column);
      below = below || row > height;
    }
    ++column;
  };
  help::BodyWalker walker(page.body);
  help::BodyCode c;
  while (walker.next(c)) {
    switch (c.kind) {
      case help::CodeKind::Character: put(c.ch); break;
      case help::CodeKind::Repeat:
        // Each repetition goes through put, so it takes a column of its own and counts against the
        // hidden characters.
        for (int i = 0; i < c.count; ++i) put(c.ch);
        break;
      case help::CodeKind::LineEnd:
        report();
        ++textLine;
        column = 1;
        ++row;
        break;
      case help::CodeKind::LinkOpen: hidden = help::linkText(page.body, c.at).hidden; break;
      case help::CodeKind::LinkClose: hidden = 0; break;
      // Drawing starts again at the top left after a show point, so each part of the text has the
      // full height. textLine goes on, because the source lines do.
      case help::CodeKind::ShowPoint:
        column = 1;
        row = 1;
        break;
      case help::CodeKind::Attribute:
      case help::CodeKind::Cut: break;
    }
  }
  // The last text line has no line end after it, so it is reported here.
  report();
}

void Compiler::resolve(const LinkRef& ref) {
  const auto pagesOf = [&](std::size_t category) {
    int count = 0;
    for (const SourcePage& page : pages_) count += page.category == category ? 1 : 0;
    return count;
  };
  // Starts from the link's own category. The category byte stays 0 for it, which is what marks a
  // target within the same category.
  std::size_t category = pages_[ref.page].category;
  int pageNumber = ref.pageNumber;
  int categoryByte = 0;
  if (!ref.label.empty()) {
    const auto found = labels_.find(ref.label);
    if (found == labels_.end()) {
      error(ref.line, "no page is labelled " + quoted(ref.label));
      return;
    }
    category = pages_[found->second].category;
    // Counts the earlier pages of the same category: if its pages have indexes 2, 3 and 4, a label
    // on index 4 gives 1 + 2 = 3.
    pageNumber = 1;
    for (std::size_t i = 0; i < found->second; ++i)
      pageNumber += pages_[i].category == category ? 1 : 0;
    categoryByte = static_cast<int>(category) + 1;
    // The same limits as for page numbers written in the source, which link checks as it reads
    // them; a label's number is known only now.
    if (pageNumber > (ref.overlay ? 255 : 254)) {
      error(ref.line, "page " + quoted(ref.label) + " is too far into its category for a link");
      return;
    }
  } else if (!ref.name.empty()) {
    std::size_t k = 0;
    while (k < categories_.size() && !(categories_[k].named && categories_[k].name == ref.name))
      ++k;
    if (k == categories_.size()) {
      error(ref.line, "no category is named " + quoted(ref.name));
      return;
    }
    category = k;
    categoryByte = static_cast<int>(k) + 1;
  } else if (ref.category != 0) {
    if (ref.category > static_cast<int>(categories_.size())) {
      error(ref.line, "there is no category #" + std::to_string(ref.category) + " (the file has " +
                          std::to_string(categories_.size()) + ")");
      return;
    }
    category = static_cast<std::size_t>(ref.category - 1);
    categoryByte = ref.category;
  }
  const int count = pagesOf(category);
  // Page 0 passes for any category, since it names no particular page.
  if (pageNumber > count) {
    error(ref.line, "page " + std::to_string(pageNumber) + " of category " +
                        quoted(categories_[category].name) + " does not exist (it has " +
                        std::to_string(count) + ")");
    return;
  }
  // Changes the copy in the book, not the one in pages_, so finish must have copied all pages
  // first. Both lists have the same order, so the index holds for both.
  std::string& body = r_.book.pages[ref.page].body;
  body[ref.at] = static_cast<char>(categoryByte);
  // The overlay byte, when present, stands between the category and the page, which puts the page
  // one byte further on.
  body[ref.at + (ref.overlay ? 2 : 1)] = static_cast<char>(pageNumber);
}

help::PageTrailer Compiler::trailerOf(const SourcePage& page) const {
  const Quad window = page.settings.window.value_or(defaults_.window.value_or(kFullScreen));
  const Quad colour = page.settings.colour.value_or(defaults_.colour.value_or(Quad{}));
  Quad mono = page.settings.mono.value_or(defaults_.mono.value_or(Quad{}));
  // Each role is derived by itself if no monochrome attributes are given at all: colours 0 7 14
  // 112 give 0, 0x07, 0x0F, 0x70. A mono line among the defaults prevents this even for a page
  // with its own colours.
  if (!page.settings.mono && !defaults_.mono)
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = colour[i] == 0 ? 0 : kMonoRoles[i];
  help::PageTrailer t;
  // The casts lose nothing, as every setting was checked to be within 0..255 when it was read.
  t.left = static_cast<std::uint8_t>(window[0]);
  t.top = static_cast<std::uint8_t>(window[1]);
  t.right = static_cast<std::uint8_t>(window[2]);
  t.bottom = static_cast<std::uint8_t>(window[3]);
  for (std::size_t i = 0; i < 4; ++i) {
    t.colour[i] = static_cast<std::uint8_t>(colour[i]);
    t.mono[i] = static_cast<std::uint8_t>(mono[i]);
  }
  t.borderStyle = static_cast<std::uint8_t>(
      page.settings.border.value_or(defaults_.border.value_or(kDefaultBorder)));
  return t;
}

void Compiler::finish() {
  if (scope_ == Scope::Page) finishPage();
  if (pages_.empty()) error(0, "the source has no pages");
  HelpBook& book = r_.book;
  // The header takes the file's default window; windows given to single pages go only into their
  // trailers.
  const Quad window = defaults_.window.value_or(kFullScreen);
  book.header.left = static_cast<std::uint8_t>(window[0]);
  book.header.top = static_cast<std::uint8_t>(window[1]);
  book.header.right = static_cast<std::uint8_t>(window[2]);
  book.header.bottom = static_cast<std::uint8_t>(window[3]);
  for (std::size_t k = 0; k < categories_.size(); ++k) {
    std::size_t first = 0;
    while (first < pages_.size() && pages_[first].category != k) ++first;
    if (first == pages_.size()) {
      error(categories_[k].line, "category " + quoted(categories_[k].name) + " has no pages");
      // Leaving a category out shifts the numbers of those after it, but the error has already
      // made the result fail.
      continue;
    }
    // The book gives a category's first page as a number from 1, hence the 1 added to the index.
    book.categories.push_back({categories_[k].name, static_cast<int>(first) + 1});
  }
  for (const SourcePage& page : pages_) {
    BookPage out;
    if (page.control) out.title += static_cast<char>(*page.control);
    out.title += page.title;
    out.body = page.body;
    out.trailer = trailerOf(page);
    book.pages.push_back(std::move(out));
  }
  // Comes last because it needs the full list of pages for its counts and the copied bodies to
  // write into.
  for (const LinkRef& ref : refs_) resolve(ref);
}

}  // namespace

bool CompileResult::ok() const {
  // Warnings alone do not make the result fail.
  for (const Diagnostic& d : diagnostics)
    if (!d.warning) return false;
  return true;
}

CompileResult compileHelpSource(std::string_view source) {
  CompileResult result;
  Compiler compiler(result);
  int line = 0;
  for (std::size_t start = 0; start <= source.size();) {
    const std::size_t end = std::min(source.find('\n', start), source.size());
    // Text ending in a line end has no further line: "a\n" is one line and "a\n\n" is two. An
    // empty source has none and ends in the error about missing pages.
    if (end == source.size() && start == end) break;  // no line after the last line end
    // Every line is counted, blank lines and comments too, so the numbers match the source as an
    // editor shows it.
    compiler.readLine(source.substr(start, end - start), ++line);
    start = end + 1;
  }
  compiler.finish();
  // The book is returned even after errors, when it may be incomplete; check ok() before using it.
  return result;
}

std::string formatDiagnostic(std::string_view name, const Diagnostic& d) {
  std::string text(name);
  if (d.line > 0) text += ":" + std::to_string(d.line);
  return text + (d.warning ? ": warning: " : ": error: ") + d.message;
}

}  // namespace vexa::helpc
