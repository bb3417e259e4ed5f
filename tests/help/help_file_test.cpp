// The help-file reader: opening and its checks, pages and the title rule, the trailer, the walk
// through a body's codes, the link scan and the command-link text rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_file.h"
#include "tools/helpc/help_book.h"

namespace vexa::help {
namespace {

const std::string kReader = std::string(HELP_FIXTURES) + "/reader.hlp";

using namespace std::string_literals;

// A one-page file laid out byte by byte: page 1 (title "T", body "x", trailer window 2 3 40 12,
// colours 1 2 3 4, mono 5 6 7 8, border 1) in category "A".
constexpr std::uint8_t kIndexAt = 34;
constexpr std::uint8_t kTableAt = 49;
std::vector<std::uint8_t> tinyFile() {
  return {
      'T',      'V', '1', 1,  1,        80, 25, 1, 1, 0,  // signature, window, N = 1, M = 1
      kIndexAt, 0,   0,   0,  kTableAt, 0,  0,  0,        // index and page-table offsets
      'T',      13,  'x',                                 // page 1 at 18: title, body
      2,        3,   40,  12, 1,        2,  3,  4, 5, 6, 7, 8, 1,  // and its trailer, ending at 34
      1,        0,                                                 // first page of category 1
      1,        'A', 0,   0,  0,        0,  0,  0, 0, 0, 0, 0, 0,  // its name
      18,       0,   0,   0};                                      // the page table
}

TEST(HelpFileOpen, ReadsHeaderAndIndex) {
  HelpFile file;
  ASSERT_EQ(openHelpFile(kReader, file), OpenResult::Opened);
  EXPECT_EQ(file.name, kReader);
  EXPECT_EQ(file.categoryCount, 2);
  EXPECT_EQ(file.pageCount, 6);
  EXPECT_EQ(file.defaultWindow.left, 2);
  EXPECT_EQ(file.defaultWindow.bottom, 24);
  EXPECT_EQ(file.categoryName, (std::vector<std::string>{"Guide", "Topics"}));
  EXPECT_EQ(file.categoryFirstPage, (std::vector<int>{1, 5}));
  EXPECT_EQ(file.rememberedPage, file.categoryFirstPage);
  EXPECT_EQ(categoryPages(file, 1).last, 4);
  EXPECT_EQ(categoryPages(file, 2).first, 5);
  EXPECT_EQ(categoryPages(file, 2).last, 6);
  EXPECT_EQ(categoryOfPage(file, 4), 1);
  EXPECT_EQ(categoryOfPage(file, 5), 2);
}

TEST(HelpFileOpen, ReadsAFileLaidOutByHand) {
  HelpFile file;
  ASSERT_EQ(openHelpBytes(tinyFile(), "tiny", file), OpenResult::Opened);
  EXPECT_EQ(file.categoryName[0], "A");
  Page page;
  ASSERT_TRUE(readPage(file, 1, page));
  EXPECT_EQ(page.title, "T");
  EXPECT_EQ(page.body, "x");
  EXPECT_EQ(page.size, 3u);
  EXPECT_EQ(page.trailer.left, 2);
  EXPECT_EQ(page.trailer.bottom, 12);
  EXPECT_EQ(page.trailer.colour, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(page.trailer.mono, (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
  EXPECT_EQ(page.trailer.borderStyle, 1);
}

TEST(HelpFileOpen, TellsMissingFilesFromOthers) {
  HelpFile file;
  EXPECT_EQ(openHelpFile("/nonexistent/help.hlp", file), OpenResult::NotFound);
  EXPECT_EQ(openHelpFile("", file), OpenResult::NotFound);
  EXPECT_EQ(openHelpFile(HELP_FIXTURES, file), OpenResult::NotFound);  // a directory
  EXPECT_EQ(openHelpFile("/dev/zero", file), OpenResult::NotFound);    // a device
  EXPECT_EQ(openHelpBytes({'T', 'V', '2', 1, 1, 80, 25}, "x", file), OpenResult::NotHelpFile);
  EXPECT_EQ(openHelpBytes({'T', 'V'}, "x", file), OpenResult::NotHelpFile);
}

// A header or an index that is damaged, or beyond the reader's limits, is a read error.
TEST(HelpFileOpen, RefusesDamagedIndexes) {
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> patch;
  };
  const Case cases[] = {
      {"no categories", 7, {0}},
      {"255 categories", 7, {255}},
      {"no pages", 8, {0, 0}},
      {"2001 pages", 8, {0xD1, 0x07}},
      {"index beyond the end", 10, {0xFF, 0, 0, 0}},
      {"first page 0", kIndexAt, {0, 0}},
      {"first page beyond M", kIndexAt, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = tinyFile();
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
    HelpFile file;
    EXPECT_EQ(openHelpBytes(bytes, "x", file), OpenResult::ReadError);
  }
  // Cut anywhere in the header: a read error once the signature is there.
  for (std::size_t size = 3; size < 18; ++size) {
    std::vector<std::uint8_t> bytes = tinyFile();
    bytes.resize(size);
    HelpFile file;
    EXPECT_EQ(openHelpBytes(bytes, "x", file), OpenResult::ReadError) << size;
  }
}

TEST(HelpFileOpen, CategoriesMustStartOnRisingPages) {
  helpc::HelpBook book;
  book.categories = {{"A", 1}, {"B", 2}, {"C", 2}};
  book.pages.resize(3);
  HelpFile file;
  EXPECT_EQ(openHelpBytes(helpc::writeHelpFile(book), "x", file), OpenResult::ReadError);
  book.categories[2].firstPage = 3;
  EXPECT_EQ(openHelpBytes(helpc::writeHelpFile(book), "x", file), OpenResult::Opened);
}

TEST(HelpFileOpen, CutsCategoryNamesToTwelveCharacters) {
  std::vector<std::uint8_t> bytes = tinyFile();
  bytes[kIndexAt + 2] = 200;  // a length byte beyond the 12 characters the record holds
  HelpFile file;
  ASSERT_EQ(openHelpBytes(bytes, "x", file), OpenResult::Opened);
  EXPECT_EQ(file.categoryName[0].size(), 12u);
}

TEST(HelpFileRead, PagesOutsideTheFileAreReadErrors) {
  HelpFile file;
  ASSERT_EQ(openHelpFile(kReader, file), OpenResult::Opened);
  Page page;
  EXPECT_FALSE(readPage(file, 0, page));
  EXPECT_FALSE(readPage(file, 7, page));
  EXPECT_FALSE(readPage(file, -1, page));
  EXPECT_TRUE(readPage(file, 6, page));
  EXPECT_EQ(page.title, "Topic two");
  EXPECT_EQ(page.body, "Two\0\0\0"s);
}

TEST(HelpFileRead, RefusesPagesThatDoNotFit) {
  struct Case {
    const char* what;
    std::uint32_t pageOffset;
  };
  // The last page ends where the index starts (34): a start closer than the 13-byte trailer, a
  // start beyond that end, and a span longer than 5256 bytes of title and text.
  for (const Case& c : {Case{"shorter than a trailer", 30}, Case{"start after end", 40}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = tinyFile();
    bytes[kTableAt] = static_cast<std::uint8_t>(c.pageOffset);
    HelpFile file;
    ASSERT_EQ(openHelpBytes(bytes, "x", file), OpenResult::Opened);
    Page page;
    EXPECT_FALSE(readPage(file, 1, page));
  }
  helpc::HelpBook book;
  book.categories = {{"A", 1}};
  book.pages.resize(1);
  book.pages[0].body.assign(kMaxPageText - 2, 'x');  // with "" and its CR: exactly the limit
  HelpFile file;
  ASSERT_EQ(openHelpBytes(helpc::writeHelpFile(book), "x", file), OpenResult::Opened);
  Page page;
  EXPECT_TRUE(readPage(file, 1, page));
  EXPECT_EQ(page.size, static_cast<std::size_t>(kMaxPageText - 1));
  book.pages[0].body += "xx";
  ASSERT_EQ(openHelpBytes(helpc::writeHelpFile(book), "x", file), OpenResult::Opened);
  EXPECT_FALSE(readPage(file, 1, page));
  // A file cut inside its page table or its last page.
  std::vector<std::uint8_t> bytes = tinyFile();
  bytes.resize(bytes.size() - 1);
  ASSERT_EQ(openHelpBytes(bytes, "x", file), OpenResult::Opened);
  EXPECT_FALSE(readPage(file, 1, page));
}

TEST(HelpFileRead, TitleRule) {
  HelpFile file;
  ASSERT_EQ(openHelpFile(kReader, file), OpenResult::Opened);
  Page page;
  ASSERT_TRUE(readPage(file, 1, page));
  EXPECT_EQ(page.title, "\x01Welcome");
  EXPECT_EQ(titleControl(page.title), 1);
  EXPECT_EQ(shownTitle(page.title), "Welcome");
  // Eighty characters without a carriage return: the body starts right after them.
  const std::string title80 = std::string(79, 'T') + "!";
  ASSERT_TRUE(readPage(file, 3, page));
  EXPECT_EQ(page.title, title80);
  EXPECT_EQ(titleControl(page.title), -1);
  EXPECT_EQ(page.body.substr(0, 22), "Right after the title.");
  // A carriage return after those eighty is the body's first byte: an empty first line.
  ASSERT_TRUE(readPage(file, 4, page));
  EXPECT_EQ(page.title, title80);
  EXPECT_EQ(page.body.substr(0, 4), "\rAft");
  EXPECT_EQ(page.size, 80 + page.body.size());
  // A title whose first byte is 31 or more has no control character.
  EXPECT_EQ(titleControl("\x1eX"), 30);
  EXPECT_EQ(titleControl("\x1fX"), -1);
  EXPECT_EQ(titleControl(""), -1);
}

TEST(HelpFileRead, TrailerColoursOfZeroKeepThePreviousPages) {
  HelpFile file;
  ASSERT_EQ(openHelpFile(kReader, file), OpenResult::Opened);
  PageLook look;
  Page page;
  ASSERT_TRUE(readPage(file, 1, page));
  applyTrailer(page.trailer, true, look);
  EXPECT_EQ(look.window.left, 5);
  EXPECT_EQ(look.window.top, 3);
  EXPECT_EQ(look.window.right, 75);
  EXPECT_EQ(look.window.bottom, 20);
  EXPECT_EQ(look.textAttr, 0x17);
  EXPECT_EQ(look.borderStyle, 2);
  // Page 2's attributes are all 0: the window is replaced, the colours stay.
  ASSERT_TRUE(readPage(file, 2, page));
  applyTrailer(page.trailer, true, look);
  EXPECT_EQ(look.window.left, 2);
  EXPECT_EQ(look.frameAttr, 0x1F);
  EXPECT_EQ(look.textAttr, 0x17);
  EXPECT_EQ(look.linkAttr, 0x1E);
  EXPECT_EQ(look.selectedAttr, 0x71);
  // On a monochrome display the other four bytes count.
  ASSERT_TRUE(readPage(file, 5, page));
  applyTrailer(page.trailer, false, look);
  EXPECT_EQ(look.frameAttr, 0x0F);
  EXPECT_EQ(look.textAttr, 0x07);
  EXPECT_EQ(look.selectedAttr, 0x70);
  EXPECT_EQ(look.borderStyle, 1);
}

TEST(HelpFileRead, WindowsOffTheScreenAreBroughtOntoIt) {
  PageTrailer trailer;
  trailer.left = 0, trailer.top = 30, trailer.right = 200, trailer.bottom = 2;
  PageLook look;
  applyTrailer(trailer, true, look);
  EXPECT_EQ(look.window.left, 1);
  EXPECT_EQ(look.window.right, 80);
  EXPECT_EQ(look.window.top, 23);
  EXPECT_EQ(look.window.bottom, 25);
  trailer.left = 80, trailer.right = 3;
  applyTrailer(trailer, true, look);
  EXPECT_EQ(look.window.left, 78);
  EXPECT_EQ(look.window.right, 80);
}

// ---- The body, code by code ----

std::vector<CodeKind> kinds(std::string_view body) {
  std::vector<CodeKind> out;
  BodyWalker walker(body);
  BodyCode c;
  while (walker.next(c)) out.push_back(c.kind);
  return out;
}

using K = CodeKind;

TEST(BodyWalker, WalksEveryCode) {
  const std::string body = "a\r\x02\x1e\x0f\x01\x02\x03t\x01\x00\x05-\x00\x00\x07\x09z"s;
  BodyWalker walker(body);
  BodyCode c;
  std::vector<BodyCode> codes;
  while (walker.next(c)) codes.push_back(c);
  ASSERT_EQ(codes.size(), 9u);
  EXPECT_EQ(codes[0].kind, K::Character);
  EXPECT_EQ(codes[1].kind, K::LineEnd);
  EXPECT_EQ(codes[2].kind, K::Attribute);
  EXPECT_EQ(codes[2].colour, 0x1e);
  EXPECT_EQ(codes[2].mono, 0x0f);
  EXPECT_EQ(codes[3].kind, K::LinkOpen);
  EXPECT_EQ(codes[3].target.category, 2);
  EXPECT_EQ(codes[3].target.value, 3);
  EXPECT_FALSE(codes[3].target.overlay);
  EXPECT_EQ(codes[4].kind, K::Character);
  EXPECT_EQ(codes[5].kind, K::LinkClose);
  EXPECT_EQ(codes[6].kind, K::Repeat);
  EXPECT_EQ(codes[6].count, 5);
  EXPECT_EQ(codes[6].ch, '-');
  EXPECT_EQ(codes[7].kind, K::ShowPoint);
  EXPECT_EQ(codes[7].delay, 7);
  EXPECT_EQ(codes[7].after, 9);
  EXPECT_EQ(codes[8].ch, 'z');
}

TEST(BodyWalker, CodesCutByTheEndOfTheBody) {
  // A show point may end without the byte after its delay; any other code cut short is Cut.
  EXPECT_EQ(kinds("x\x00\x00\x04"s), (std::vector<K>{K::Character, K::ShowPoint}));
  const std::vector<std::string> cut = {"\x00"s,     "\x00\x00"s, "\x00\x05"s,
                                        "\x02\x07"s, "\x01\x02"s, "\x01\x02\xff"s};
  for (const std::string& body : cut)
    EXPECT_EQ(kinds(body), (std::vector<K>{K::Cut})) << ::testing::PrintToString(body);
  // A cut link does not open: no marker afterwards would close it.
  const std::string cutLink = "\x01\x02"s;
  BodyWalker walker(cutLink);
  BodyCode c;
  walker.next(c);
  EXPECT_FALSE(walker.inLink());
}

TEST(LinkScan, MarkersOnlyWhereTheDrawingMeetsThem) {
  // Bytes of value 1 inside an attribute code, a repeat and a show point are not markers, nor
  // are the target bytes of an opening marker; an overlay link has one target byte more.
  const std::string body =
      "\x02\x01\x01"s      // attribute 1 1
      "\x00\x01\x01"s      // the character 1 once
      "\x00\x00\x01\x01"s  // show point: delay 1, then 1
      "\x01\x02\x03"
      "A\x01"s  // link 1 at 10
      "\x01\x01\xff\x01"
      "B\x01"s  // link 2 at 15, an overlay
      "\x01\x00\x01"
      "C"s;  // link 3 at 21, open to the end
  EXPECT_EQ(scanLinks(body), (std::vector<std::size_t>{10, 15, 21}));
  const LinkText overlay = linkText(body, 15);
  EXPECT_TRUE(overlay.target.overlay);
  EXPECT_EQ(overlay.target.category, 1);
  EXPECT_EQ(overlay.target.value, 1);
  EXPECT_EQ(linkText(body, 10).text, "A");
}

TEST(LinkScan, KeepsEightyLinks) {
  std::string body;
  for (int i = 0; i < 90; ++i) body += "\x01\x00\x01x\x01"s;
  const std::vector<std::size_t> links = scanLinks(body);
  ASSERT_EQ(links.size(), 80u);
  EXPECT_EQ(links.back(), 79u * 5);
}

TEST(LinkScan, ReaderFindsTheFixturesLinks) {
  HelpFile file;
  ASSERT_EQ(openHelpFile(kReader, file), OpenResult::Opened);
  Page page;
  ASSERT_TRUE(readPage(file, 1, page));
  ASSERT_EQ(page.links.size(), 7u);
  const LinkText command = linkText(page.body, page.links[2]);
  EXPECT_TRUE(isCommandLink(command.target));
  EXPECT_EQ(command.target.value, action::kCommandWaitNext);
  EXPECT_EQ(command.command, "dir /w");
  EXPECT_EQ(command.visible(), "Directory");
  const LinkText overlay = linkText(page.body, page.links[3]);
  EXPECT_TRUE(overlay.target.overlay);
  EXPECT_EQ(overlay.target.category, 2);
  EXPECT_EQ(overlay.target.value, 2);
  EXPECT_EQ(linkText(page.body, page.links[1]).target.category, 1);
  EXPECT_EQ(linkText(page.body, page.links[1]).target.value, 2);  // @second
  EXPECT_EQ(linkText(page.body, page.links[4]).target.value, action::kBack);
  EXPECT_EQ(linkText(page.body, page.links[6]).target.value, action::kPrompt);
}

TEST(LinkText, RepeatsExpandedAttributesLeftOut) {
  const std::string body =
      "\x01\x00\x02"
      "a\x02\x1e\x0e"
      "b\x00\x03-\x01"s;
  const LinkText link = linkText(body, 0);
  EXPECT_EQ(link.text, "ab---");
  EXPECT_EQ(link.hidden, 0u);
  EXPECT_EQ(link.command, "");  // not a command link
}

TEST(LinkText, CommandRule) {
  struct Case {
    std::string text;
    std::string command;
    std::size_t hidden;
  };
  const Case cases[] = {
      {"[dir /w]Directory", "dir /w", 8},
      {"ls -l", "ls -l", 0},
      {"[]Label", "[]Label", 2},  // empty command: the brackets hidden, the whole text run
      {"[ls]", "[ls]", 4},        // empty label likewise
      {"[ls", "[ls", 0},          // no "]": nothing hidden
      {"[a]b]c", "a", 3},         // the first "]" closes
      {"x[a]b", "x[a]b", 0},
  };
  for (const Case& c : cases) {
    std::string command;
    std::size_t hidden = 99;
    splitCommandText(c.text, command, hidden);
    EXPECT_EQ(command, c.command) << c.text;
    EXPECT_EQ(hidden, c.hidden) << c.text;
  }
}

}  // namespace
}  // namespace vexa::help
