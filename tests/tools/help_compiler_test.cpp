// The help compiler: the bytes each form of the source becomes, the layout of the file, faulty
// sources rejected with their line, and compile, dump and compile again giving the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "help/help_file.h"
#include "tools/helpc/help_dump.h"
#include "tools/helpc/help_source.h"

namespace vexa::helpc {
namespace {

using namespace std::string_literals;

// Errors and warnings of a compile, each as "line: message".
std::vector<std::string> messages(const CompileResult& r) {
  // The order of the diagnostics is kept, and tests compare the whole list, so an extra, missing
  // or reordered message fails them.
  std::vector<std::string> out;
  for (const Diagnostic& d : r.diagnostics)
    out.push_back(std::to_string(d.line) + ": " + (d.warning ? "warning: " : "") + d.message);
  return out;
}

// The body of the only page of a source made of a category, a page and these text lines.
std::string bodyOf(const std::string& text) {
  const CompileResult r = compileHelpSource("category C\npage \"P\"\n" + text);
  EXPECT_TRUE(r.ok()) << ::testing::PrintToString(messages(r));
  return r.ok() ? r.book.pages[0].body : "<error>";
}

// Pins the encoding byte by byte. A show point is two zeros and two argument bytes, and a repeat
// is a zero, a count and a character. An attribute is 2 followed by its colour and monochrome
// values: when only the colour is given, 0x1E and 0x8F bring 0x70, 12 brings 0x0F and 3 brings
// 0x07.
TEST(HelpCompiler, TextForms) {
  struct Case {
    const char* source;
    std::string body;
  };
  // Bodies that contain a zero byte need the s suffix: built from a plain literal, the std::string
  // would end at the first zero and the case would compare only a part of the body.
  const Case cases[] = {
      {"|ab\n|cd{show}", "ab\rcd\0\0\0"s},  // lines joined by CR; the last show point's 0 left out
      {"|{show}\n|", "\0\0\0\0\r"s},        // not the last code: it keeps the byte after it
      {"|{show 7 9}", "\0\0\x07\x09"s},
      {"|{show 300}", "<error>"},
      {"|{{x}", "{x}"},
      {"|\xE2\x95\x94\xC3\xA9", "\xC9\x82"},                             // UTF-8 to code page 437
      {"|{char 200}{char 1}\xE2\x99\xAA", "\xC8\0\x01\x01\0\x01\x0d"s},  // code glyphs as repeats
      {"|{byte 1}", "\x01"},
      {"|{rep 3 \"\xE2\x94\x80\"}{rep 2 \" \"}{rep 4 0x41}{rep 1 \"}\"}",
       "\0\x03\xC4\0\x02 \0\x04\x41\0\x01}"s},
      {"|{attr 0x1E}{attr 5 0x70}{attr text}{attr blink}{attr 0x8F}",
       "\x02\x1e\x70\x02\x05\x70\x02\0\0\x02\x80\x80\x02\x8f\x70"s},
      {"|{attr 12}{attr 3}", "\x02\x0c\x0f\x02\x03\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // "<error>" marks a source that must be rejected. It is compiled directly here, because bodyOf
    // would report the expected rejection as a test failure.
    if (c.body == "<error>")
      EXPECT_FALSE(compileHelpSource("category C\npage \"P\"\n"s + c.source).ok());
    else
      EXPECT_EQ(bodyOf(c.source), c.body);
  }
}

// Each target is a category and a value. Category 0 stands for the page's own category, so {link
// 2} gives "0 2", while value 0 names a category without a page, so {link Main} gives "1 0".
// Category 255 holds the links that lead to no page, with the value telling which action is meant.
// Other and the label far are defined after the page that links to them, so names can only be
// resolved once the later lines have been read.
TEST(HelpCompiler, LinkTargets) {
  const std::string source =
      "category Main\n"
      "page \"One\"\n"
      "|{link 2}a{/link}{link Main}b{/link}{link Other 2}c{/link}{link #2 1}d{/link}\n"
      "|{link @far}e{/link}{link overlay @far}f{/link}{link overlay back}g{/link}\n"
      "|{link back}h{/link}{link return 200}i{/link}{link command wait next}j{/link}\n"
      "|{link command next}k{/link}{link command wait}l{/link}{link command}m{/link}\n"
      "|{link shell}n{/link}{link print all}o{/link}{link print category}p{/link}\n"
      "|{link print page}q{/link}{link action 222}r{/link}{show}\n"
      "page \"Two\"\n|{show}\n"
      "category Other\n"
      "page \"Three\"\n|{show}\n"
      "page \"Four\"\nlabel far\n|{show}\n";
  const CompileResult r = compileHelpSource(source);
  ASSERT_TRUE(r.ok()) << ::testing::PrintToString(messages(r));
  // Walking the body picks out the opening link codes and passes over the letters, the closing
  // codes and the show point, so the list has one entry for each {link} in the order of the
  // source.
  std::vector<std::string> targets;
  help::BodyWalker walker(r.book.pages[0].body);
  help::BodyCode c;
  while (walker.next(c))
    if (c.kind == help::CodeKind::LinkOpen)
      targets.push_back(std::to_string(c.target.category) + (c.target.overlay ? " overlay " : " ") +
                        std::to_string(c.target.value));
  EXPECT_EQ(targets, (std::vector<std::string>{"0 2", "1 0", "2 2", "2 1", "2 2", "2 overlay 2",
                                               "255 overlay 0", "255 0", "255 200", "255 246",
                                               "255 247", "255 248", "255 249", "255 250",
                                               "255 252", "255 253", "255 254", "255 222"}));
}

// The three titles cover both sides of the 80-byte limit. The first has 79 characters plus the
// transition, stored as a leading byte 3, and the second has 80 plain characters. The third ends
// at the last quote of its line, so the quotes around hi belong to it; {{ becomes one brace and
// {char 3} one byte, which makes 11 bytes.
TEST(HelpCompiler, TitlesAndTheirCarriageReturn) {
  const std::string title79(79, 'x');
  const CompileResult r = compileHelpSource("category C\npage \"" + title79 +
                                            "\"\ntransition left\n|{show}\n"
                                            "page \"" +
                                            title79 +
                                            "y\"\n|{show}\n"
                                            "page \"Say \"hi\" {{{char 3}\"\n|{show}\n");
  ASSERT_TRUE(r.ok()) << ::testing::PrintToString(messages(r));
  EXPECT_EQ(r.book.pages[0].title, "\x03" + title79);
  EXPECT_EQ(r.book.pages[2].title, "Say \"hi\" {\x03");
  // In the file a title of 80 bytes runs straight into the body; a shorter one ends with CR.
  help::HelpFile file;
  ASSERT_EQ(help::openHelpBytes(writeHelpFile(r.book), "t", file), help::OpenResult::Opened);
  // readPage counts pages from 1 while the book's vector counts from 0, hence the k - 1 below.
  for (int k = 1; k <= 3; ++k) {
    help::Page page;
    ASSERT_TRUE(help::readPage(file, k, page));
    EXPECT_EQ(page.title, r.book.pages[static_cast<std::size_t>(k - 1)].title);
    EXPECT_EQ(page.body, "\0\0\0"s);
    // The size covers title and body without the trailer. Pages 1 and 2 take 80 + 3 = 83 bytes;
    // page 3 takes 11 for the title, 1 for the CR and 3 for the body, 15 in all.
    EXPECT_EQ(page.size, k == 3 ? page.title.size() + 4 : 83u);
  }
}

// Settings above the first category become the defaults of the pages and are also kept in the
// header. Page A takes them over unchanged, while page B replaces every one of them.
TEST(HelpCompiler, SettingsAndTheirDefaults) {
  const CompileResult r = compileHelpSource(
      "window 3 2 70 20\ncolour 0x1F 0x17 0x1E 0x71\nborder single\n"
      "category \"any name!\"\n"
      "page \"A\"\n|{show}\n"
      "page \"B\"\nwindow 1 1 80 25\ncolour 0 0x4E 0 0\nmono 1 2 3 4\nborder 7\n|{show}\n");
  ASSERT_TRUE(r.ok()) << ::testing::PrintToString(messages(r));
  EXPECT_EQ(r.book.categories[0].name, "any name!");
  const help::PageTrailer& a = r.book.pages[0].trailer;
  EXPECT_EQ(a.left, 3);
  EXPECT_EQ(a.bottom, 20);
  EXPECT_EQ(a.colour, (std::array<std::uint8_t, 4>{0x1F, 0x17, 0x1E, 0x71}));
  EXPECT_EQ(a.mono, (std::array<std::uint8_t, 4>{0x0F, 0x07, 0x0F, 0x70}));  // not given
  EXPECT_EQ(a.borderStyle, 1);
  const help::PageTrailer& b = r.book.pages[1].trailer;
  EXPECT_EQ(b.right, 80);
  // A 0 given in the source is a value like any other and must not fall back to the file's colour.
  EXPECT_EQ(b.colour, (std::array<std::uint8_t, 4>{0, 0x4E, 0, 0}));
  EXPECT_EQ(b.mono, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(b.borderStyle, 7);
  EXPECT_EQ(r.book.header.left, 3);
}

// Fixes the file format byte for byte. The header takes 18 bytes, so page 1 starts at 18; it has 3
// bytes of title and text and a trailer of 13, which puts page 2 at 34. That page has 5 + 13 bytes
// and ends at 52, where the index begins. The index takes 4 bytes and two name slots of 13, a
// length byte and 12 characters padded with zeros, so the page table starts at 52 + 30 = 82.
// Offsets are four bytes, lowest first.
TEST(HelpCompiler, FileLayout) {
  const CompileResult r = compileHelpSource(
      "window 2 3 60 20\ncategory A\npage \"T\"\n|x\ncategory B\npage \"U\"\n|{show}\n");
  const std::vector<std::uint8_t> bytes = writeHelpFile(r.book);
  const std::vector<std::uint8_t> expected = {
      'T', 'V', '1', 2, 3, 60, 20, 2,  2,  0, 52, 0, 0,  0, 82,  0, 0, 0,  // header
      'T', 13,  'x', 2, 3, 60, 20, 0,  0,  0, 0,  0, 0,  0, 0,   2,        // page 1 at 18
      'U', 13,  0,   0, 0, 2,  3,  60, 20, 0, 0,  0, 0,  0, 0,   0, 0, 2,  // page 2 at 34
      1,   0,   2,   0,                                                    // index at 52
      1,   'A', 0,   0, 0, 0,  0,  0,  0,  0, 0,  0, 0,  1, 'B', 0, 0, 0,
      0,   0,   0,   0, 0, 0,  0,  0,  18, 0, 0,  0, 34, 0, 0,   0};  // page table at 82
  EXPECT_EQ(bytes, expected);
  // Page 1 has no show point, which is only a warning: the book is complete and can be written all
  // the same.
  EXPECT_EQ(messages(r), (std::vector<std::string>{
                             "3: warning: the page's text has no show point ({show}): only its "
                             "frame will show"}));
}

TEST(HelpCompiler, FaultsWithTheirLines) {
  struct Case {
    std::string source;
    std::string first;  // the first message, with its line
  };
  const std::string page = "category C\npage \"P\"\n";
  const Case cases[] = {
      {"", "0: the source has no pages"},
      {"page \"P\"\n", "1: a page before the first category"},
      {"category C\ncategory D\npage \"P\"\n|{show}\n", "1: category 'C' has no pages"},
      {"category back\n",
       "1: category needs a name (a letter, then letters, digits, _ - .; "
       "not a link word) or a name in double quotes"},
      {"category ABCDEFGHIJKLM\n", "1: category name 'ABCDEFGHIJKLM' is longer than 12 characters"},
      {"category C\ncategory C\n", "2: a second category named 'C'"},
      {"frame 1\n", "1: unknown setting 'frame'"},
      {"window 1 1 80\n", "1: window needs four numbers: left top right bottom"},
      {"window 1 1 81 25\n",
       "1: window needs four numbers: left top right bottom: 81 is not in 1..80"},
      {"window 10 5 11 20\n",
       "1: window 10 5 11 20 does not fit the 80 x 25 screen with a cell "
       "inside its border"},
      {"colour 1 2 3 0x100\n",
       "1: 'colour' needs four attributes: frame text link selected: "
       "256 is not in 0..255"},
      {"border wide\n", "1: border needs one of none, single, double or a number 0..255"},
      {"category C\nborder 1\n", "2: 'border' belongs at the top of the file or to a page"},
      {page + "|x\nborder 1\n", "4: 'border' goes before the page's text"},
      {page + "|x\nlabel a\n", "4: 'label' belongs to a page, before its text"},
      {"category C\npage P\n", "2: the title goes in double quotes"},
      {"category C\npage \"" + std::string(81, 'x') + "\"\n|{show}\n",
       "2: the title is 81 characters long; at most 80 fit (a transition counts as one)"},
      {"category C\npage \"" + std::string(80, 'x') + "\"\ntransition top\n|{show}\n",
       "2: the title is 81 characters long; at most 80 fit (a transition counts as one)"},
      {"category C\npage \"{char 5}x\"\n|{show}\n",
       "2: a title cannot start with a character below 31 unless it has a transition"},
      {"category C\npage \"a{b}\"\n", "2: a title holds only characters, {{ and {char N}"},
      {page + "transition sideways\n",
       "3: transition 'sideways' is none of top, bottom, left, "
       "right, edges, middle, clear or 0..30"},
      {page + "label 9a\n", "3: label '9a' is not a name (a letter, then letters, digits, _ - .)"},
      {page + "label a\npage \"Q\"\nlabel a\n", "5: a second page labelled 'a'"},
      {"|x\n", "1: page text outside a page"},
      {page + "|a{show\n", "3: '{' without a closing '}' (write {{ for the character)"},
      {page + "|{bold}\n", "3: unknown code {bold}"},
      {page + "|a\tb\n", "3: a tab in the text: use blanks"},
      {page + "|\xE2\x82\xAC\n", "3: '\xE2\x82\xAC' has no form in code page 437"},
      {page + "|\xC3\n", "3: the source is not valid UTF-8 here"},
      {page + "|{rep 0 1}\n", "3: {rep N C}: 0 is not in 1..255"},
      {page + "|{rep 2 \"ab\"}\n",
       "3: {rep N C}: C is one character in double quotes, or a number"},
      {page + "|{/link}\n", "3: {/link} without a link open"},
      {page + "|{link 1}a{link 1}\n", "3: a link inside a link: close the first one with {/link}"},
      {page + "|{link 1}a\n", "3: the link is not closed by the end of its page"},
      {page + "|{link}{/link}\n", "3: {link} needs a target"},
      {page + "|{link to the end}{/link}\n", "3: {link to the end}: unknown target"},
      {page + "|{link Main x}{/link}\n", "3: {link NAME N}: 'x' is not a number"},
      {page + "|{link return 201}{/link}\n", "3: {link return V}: 201 is not in 1..200"},
      {page + "|{link 255}{/link}\n", "3: {link N}: 255 is not in 0..254"},
      {page + "|{link 2}{/link}\n", "3: page 2 of category 'C' does not exist (it has 1)"},
      {page + "|{link Nowhere}{/link}\n", "3: no category is named 'Nowhere'"},
      {page + "|{link #3}{/link}\n", "3: there is no category #3 (the file has 1)"},
      {page + "|{link @nobody}{/link}\n", "3: no page is labelled 'nobody'"},
      {page + "|" + std::string(5300, 'x') + "\n",
       "2: the page holds 5302 bytes of title and text; at most 5256 fit"},
  };
  for (const Case& c : cases) {
    const CompileResult r = compileHelpSource(c.source);
    EXPECT_FALSE(r.ok()) << c.source;
    const std::vector<std::string> got = messages(r);
    std::string firstError;
    // Warnings can come before the first error and are passed over. They are told apart by their
    // text, so an error message that contained "warning:" would be missed here.
    for (const std::string& m : got)
      if (firstError.empty() && m.find("warning:") == std::string::npos) firstError = m;
    // The source is cut to 120 characters because some cases hold thousands, which would bury the
    // failure message.
    EXPECT_EQ(firstError, c.first) << c.source.substr(0, 120);
  }
}

TEST(HelpCompiler, EachPageIsCheckedOnce) {
  // Categories without pages after a page do not check that page again.
  EXPECT_EQ(messages(compileHelpSource("category A\npage \"P\"\n|x\ncategory B\ncategory C\n"
                                       "page \"Q\"\n|{show}\n")),
            (std::vector<std::string>{
                "2: warning: the page's text has no show point ({show}): only its frame will show",
                "4: category 'B' has no pages"}));
}

TEST(HelpCompiler, TextBeyondTheWindowIsAWarning) {
  // A window 6 columns by 2 lines inside. Only what would be drawn counts: a command link's
  // "[command]", blanks past the edge and a show point starting over at the top do not.
  const std::string page = "category C\npage \"P\"\nwindow 1 1 8 4\n";
  struct Case {
    std::string text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"|123456   \n|{link command}[ls -l *.fit]files{/link}{show}", {}},
      {"|abcdef\n|ghij{show}\n|klmnop{show}", {}},
      {"|1234567\n|ok{show}",
       {"4: warning: the text runs to column 7 of a window 6 columns wide inside: it will be "
        "cut off"}},
      {"|a\n|b\n|c{rep 9 \"-\"}{show}",
       {"6: warning: the text runs to column 10 of a window 6 columns wide inside, and below the "
        "2 lines inside its window: it will be cut off"}},
      {"|a\n|b\n|\n|d{show}",
       {"7: warning: the text runs below the 2 lines inside its window: it will be cut off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CompileResult r = compileHelpSource(page + c.text + "\n");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(messages(r), c.warnings);
  }
}

// Each source goes exactly one past a limit and must give that single message, not a string of
// follow-up errors.
TEST(HelpCompiler, Limits) {
  std::string links = "category C\npage \"P\"\n|";
  for (int i = 0; i < 81; ++i) links += "{link 1}{/link}";
  EXPECT_EQ(messages(compileHelpSource(links + "{show}\n")),
            (std::vector<std::string>{"3: more than 80 links on one page"}));
  std::string categories;
  for (int i = 0; i <= 254; ++i) categories += "category \"c\"\npage \"p\"\n|{show}\n";
  EXPECT_EQ(messages(compileHelpSource(categories)),
            (std::vector<std::string>{"763: more than 254 categories"}));
  std::string pages = "category C\n";
  for (int i = 0; i <= 2000; ++i) pages += "page \"p\"\n|{show}\n";
  EXPECT_EQ(messages(compileHelpSource(pages)),
            (std::vector<std::string>{"4002: more than 2000 pages"}));
}

// A line of 0 leaves the number out altogether, so a message about the whole source shows just the
// file name.
TEST(HelpCompiler, DiagnosticFormat) {
  EXPECT_EQ(formatDiagnostic("a.hsrc", {12, false, "unknown code {x}"}),
            "a.hsrc:12: error: unknown code {x}");
  EXPECT_EQ(formatDiagnostic("a.hsrc", {3, true, "w"}), "a.hsrc:3: warning: w");
  EXPECT_EQ(formatDiagnostic("a.hsrc", {0, false, "e"}), "a.hsrc: error: e");
}

// ---- The round trip ----

// Compiles source, dumps the file and compiles the dump: both files must be the same bytes, and
// dumping the second gives the same text again.
void expectRoundTrip(const std::string& source, const std::string& name) {
  // An ASSERT that fails in here returns from this helper only, and the calling test carries on
  // with its next source. The trace name then tells which source failed.
  SCOPED_TRACE(name);
  const CompileResult first = compileHelpSource(source);
  ASSERT_TRUE(first.ok()) << ::testing::PrintToString(messages(first));
  const std::vector<std::uint8_t> bytes = writeHelpFile(first.book);
  help::HelpFile file;
  ASSERT_EQ(help::openHelpBytes(bytes, name, file), help::OpenResult::Opened);
  std::string dumped, error;
  ASSERT_TRUE(dumpHelpFile(file, dumped, error)) << error;
  const CompileResult second = compileHelpSource(dumped);
  ASSERT_TRUE(second.ok()) << ::testing::PrintToString(messages(second)) << dumped;
  // The files are compared, not the texts: a dump may spell the same bytes differently from the
  // source it came from.
  EXPECT_EQ(writeHelpFile(second.book), bytes) << dumped;
  help::HelpFile again;
  ASSERT_EQ(help::openHelpBytes(writeHelpFile(second.book), name, again), help::OpenResult::Opened);
  std::string redumped;
  ASSERT_TRUE(dumpHelpFile(again, redumped, error));
  EXPECT_EQ(redumped, dumped);
}

// Takes its sources from the directory and the two paths that the build passes in as macros, so a
// new .hsrc file in that directory is tested without a change here.
TEST(HelpRoundTrip, EverySourceTheBuildCompiles) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(HELP_SOURCES))
    if (entry.path().extension() == ".hsrc") paths.push_back(entry.path());
  // The help files the build ships: vexa's own and the demo for helpshow.
  paths.emplace_back(VEXA_HELP_SOURCE);
  paths.emplace_back(DEMO_HELP_SOURCE);
  // The two files added above always count, so this demands at least two from the directory and
  // keeps a wrong or nearly empty one from passing unnoticed.
  EXPECT_GE(paths.size(), 4u);
  for (const std::filesystem::path& path : paths) {
    // Binary mode hands the compiler the bytes as they are on disk, with no translation of line
    // ends.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << path;
    expectRoundTrip({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                    path.filename().string());
  }
}

// Fills the book by hand to get bodies with incomplete codes. The dump must still write every byte
// in a form that compiles back to the same file.
TEST(HelpRoundTrip, DumpOfAForeignBodyCutShort) {
  HelpBook book;
  book.categories = {{"dup", 1}, {"dup", 2}};
  book.pages.resize(2);
  // The dump is compiled again at the end, and the compiler turns down a window that does not fit
  // the screen, so the header and both pages get the full 80 x 25.
  for (help::PageTrailer* t : {&book.header, &book.pages[0].trailer, &book.pages[1].trailer})
    t->left = 1, t->top = 1, t->right = 80, t->bottom = 25;
  book.pages[0].body = "x\x02\x05"s;  // an attribute code cut by the end of the body
  // The first three bytes open a link to category 1 with value 0, and the 1 after y closes it. The
  // two zeros begin a repeat that lacks its character, so the dump has to write them as single
  // bytes.
  book.pages[1].body = "\x01\x01\x00y\x01\x00\x00"s;
  help::HelpFile file;
  ASSERT_EQ(help::openHelpBytes(writeHelpFile(book), "foreign", file), help::OpenResult::Opened);
  std::string dumped, error;
  ASSERT_TRUE(dumpHelpFile(file, dumped, error));
  EXPECT_NE(dumped.find("|x{byte 2}{byte 5}\n"), std::string::npos) << dumped;
  // Names that are not unique are written in quotes and linked by number.
  EXPECT_NE(dumped.find("category \"dup\""), std::string::npos);
  EXPECT_NE(dumped.find("{link #1}y{/link}{byte 0}{byte 0}"), std::string::npos) << dumped;
  const CompileResult again = compileHelpSource(dumped);
  ASSERT_TRUE(again.ok()) << ::testing::PrintToString(messages(again));
  EXPECT_EQ(writeHelpFile(again.book), writeHelpFile(book));
}

}  // namespace
}  // namespace vexa::helpc
