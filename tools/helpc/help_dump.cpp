// Writing a help file back as source: the file's categories and pages, each page's settings
// spelled out, and its body code by code.
#include "tools/helpc/help_dump.h"

#include <cstdio>

#include "tools/helpc/source_text.h"

namespace vexa::helpc {

namespace {

namespace code = help::code;
using help::BodyCode;
using help::CodeKind;

// Only the low byte is written, so the text is four characters and its terminator and fits the
// buffer; 7 gives 0x07.
std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

// The cast hands bytes from 0x80 up over as 128 to 255 even where char is signed.
std::string plain(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += sourceCharacter(static_cast<std::uint8_t>(c));
  return text;
}

// True when the character c of a repeat reads better as itself in quotes than as its number.
bool quotable(std::uint8_t c) {
  return c != '"' && c != '{' && c != 0 && c != 0xFF && c != code::kLineEnd;
}

class Dumper {
 public:
  explicit Dumper(help::HelpFile& file) : file_(file) {
    // Settled for all categories before any text is written, because a link may name a category
    // whose heading comes later.
    for (int k = 1; k <= file.categoryCount; ++k) named_.push_back(nameable(k));
  }
  // On false, error says why, and out may already hold the text of the pages before the failure.
  bool run(std::string& out, std::string& error);

 private:
  bool nameable(int k) const;
  std::string category(int k) const;
  void page(const help::Page& page, std::string& out) const;
  std::string body(const std::string& body) const;
  std::string linkTarget(const help::LinkTarget& target) const;
  static std::string showPoint(const BodyCode& c, bool atEnd);

  help::HelpFile& file_;
  std::vector<bool> named_;  // [k - 1]: category k can be written and linked by its name
};

// A category keeps its bare name in the source when that is a name no other category has.
bool Dumper::nameable(int k) const {
  const std::string& name = file_.categoryName[static_cast<std::size_t>(k - 1)];
  // Links write action words where category names also go, so a name equal to one would be
  // ambiguous there.
  if (!isName(name) || isLinkWord(name)) return false;
  int uses = 0;
  // The count includes category k itself, so a unique name gives 1; two categories with the same
  // name both lose it.
  for (const std::string& other : file_.categoryName) uses += other == name ? 1 : 0;
  return uses == 1;
}

std::string Dumper::category(int k) const {
  const std::string& name = file_.categoryName[static_cast<std::size_t>(k - 1)];
  return named_[static_cast<std::size_t>(k - 1)] ? name : "#" + std::to_string(k);
}

bool Dumper::run(std::string& out, std::string& error) {
  // A page belongs to the category heading above it, so pages before the first category have no
  // place: a first page of 4 leaves 1..3 out.
  if (file_.categoryFirstPage.front() != 1) {
    error = "pages 1.." + std::to_string(file_.categoryFirstPage.front() - 1) +
            " belong to no category, which help source cannot hold";
    return false;
  }
  const help::PageWindow& w = file_.defaultWindow;
  out = "# Help source of " + file_.name + "\n\nwindow " + std::to_string(w.left) + " " +
        std::to_string(w.top) + " " + std::to_string(w.right) + " " + std::to_string(w.bottom) +
        "\n";
  for (int k = 1; k <= file_.categoryCount; ++k) {
    const std::string& name = file_.categoryName[static_cast<std::size_t>(k - 1)];
    // A heading keeps the real name in quotes when it cannot stand bare, whereas links to that
    // category use its number, such as #3.
    out += "\ncategory " +
           (named_[static_cast<std::size_t>(k - 1)] ? name : "\"" + plain(name) + "\"") + "\n";
    const help::PageRange range = help::categoryPages(file_, k);
    for (int p = range.first; p <= range.last; ++p) {
      help::Page read;
      if (!help::readPage(file_, p, read)) {
        error = "page " + std::to_string(p) + " cannot be read";
        return false;
      }
      page(read, out);
    }
  }
  return true;
}

void Dumper::page(const help::Page& page, std::string& out) const {
  const help::PageTrailer& t = page.trailer;
  out += "\npage \"" + plain(help::shownTitle(page.title)) + "\"\n";
  // A negative control means the title carries none, and the transition line is left out.
  if (const int control = help::titleControl(page.title); control >= 0) {
    const std::string_view word = wordOf(kTransitions, control);
    out += "transition " + (word.empty() ? std::to_string(control) : std::string(word)) + "\n";
  }
  out += "window " + std::to_string(t.left) + " " + std::to_string(t.top) + " " +
         std::to_string(t.right) + " " + std::to_string(t.bottom) + "\n";
  for (const auto& [keyword, set] : {std::pair{"colour", &t.colour}, std::pair{"mono", &t.mono}}) {
    out += keyword;
    for (const std::uint8_t attr : *set) out += " " + hex(attr);
    out += "\n";
  }
  // A style without a word is written as its number, so the value is kept either way.
  const std::string_view border = wordOf(kBorders, t.borderStyle);
  out += "border " + (border.empty() ? std::to_string(t.borderStyle) : std::string(border)) + "\n";
  out += body(page.body);
}

std::string Dumper::body(const std::string& body) const {
  std::string out;
  std::string line = "|";
  help::BodyWalker walker(body);
  BodyCode c;
  while (walker.next(c)) {
    switch (c.kind) {
      case CodeKind::Character: line += sourceCharacter(c.ch); break;
      case CodeKind::LineEnd:
        // The next line starts at once, so a body that ends with a line end gives a last line of
        // "|" alone, which tells it from a body without one.
        out += line + "\n";
        line = "|";
        break;
      case CodeKind::Attribute:
        // The words stand only for a pair with both halves equal; any other pair needs both
        // numbers.
        if (c.colour == c.mono && (c.colour == code::kTextAttr || c.colour == code::kBlink))
          line += c.colour == code::kTextAttr ? "{attr text}" : "{attr blink}";
        else
          line += "{attr " + hex(c.colour) + " " + hex(c.mono) + "}";
        break;
      case CodeKind::LinkOpen: line += "{link " + linkTarget(c.target) + "}"; break;
      case CodeKind::LinkClose: line += "{/link}"; break;
      case CodeKind::Repeat:
        // Tested before quotable(), which would accept most of these low codes; with a count above
        // 1 they do go on to the forms below.
        if (c.count == 1 && (c.ch <= code::kAttribute || c.ch == code::kLineEnd))
          line += "{char " + std::to_string(c.ch) + "}";
        else if (quotable(c.ch))
          line += "{rep " + std::to_string(c.count) + " \"" + sourceCharacter(c.ch) + "\"}";
        else
          line += "{rep " + std::to_string(c.count) + " " + std::to_string(c.ch) + "}";
        break;
      case CodeKind::ShowPoint: line += showPoint(c, c.at + c.size == body.size()); break;
      case CodeKind::Cut:
        // Everything from the cut code to the end of the body is written by number, so no byte is
        // lost.
        for (std::size_t i = c.at; i < body.size(); ++i)
          line += "{byte " + std::to_string(static_cast<std::uint8_t>(body[i])) + "}";
        break;
    }
  }
  return out + line + "\n";
}

// With overlay set, a category named Files and value 2, the result is "overlay Files 2".
std::string Dumper::linkTarget(const help::LinkTarget& target) const {
  std::string text = target.overlay ? "overlay " : "";
  const int value = target.value;
  if (target.category == code::kAction) {
    const std::string_view word = wordOf(kLinkActions, value);
    if (!word.empty()) return text + std::string(word);
    if (value >= 1 && value <= kLastReturn) return text + "return " + std::to_string(value);
    return text + "action " + std::to_string(value);
  }
  if (target.category == 0) return text + std::to_string(value);
  const int k = target.category;
  // The range test must come first: category() indexes by k, and a link may hold a number beyond
  // the last category.
  text += k <= file_.categoryCount ? category(k) : "#" + std::to_string(k);
  return value == 0 ? text : text + " " + std::to_string(value);
}

// A show point as the compiler writes it back: {show D} gives the byte after the delay as 0,
// and leaves it out at the very end of the text.
std::string Dumper::showPoint(const BodyCode& c, bool atEnd) {
  // With delay 5 and a following byte of 0, the result is {show 5} inside the text but {show 5 0}
  // at its end, where the short form means no byte at all.
  const bool byDefault = atEnd ? c.after < 0 : c.after == 0;
  if (byDefault) return c.delay == 0 ? "{show}" : "{show " + std::to_string(c.delay) + "}";
  return "{show " + std::to_string(c.delay) + " " + std::to_string(c.after) + "}";
}

}  // namespace

// The dumper holds a reference to the file and lives only for this call; use source only when the
// result is true.
bool dumpHelpFile(help::HelpFile& file, std::string& source, std::string& error) {
  Dumper dumper(file);
  return dumper.run(source, error);
}

}  // namespace vexa::helpc
