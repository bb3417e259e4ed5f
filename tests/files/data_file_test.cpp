// The data file as text: what the writer puts in it, and what the reader makes of it, of hand
// edits and of damaged files.
#include "files/data_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vexa::files {
namespace {

using fit::Problem;
using plot::GraphSettings;

// Exercises the text form of a data file both ways: dataFileText turns a Problem and its
// GraphSettings into lines, and readDataText puts such lines back in a fixed order. Records holds
// that pair with its defaults, so a test sets just the fields it is about, while crlf and tail
// build lines that serve as expected output in one test and as input in another. Because the order
// is fixed, a reading that stops early leaves later fields such as the headings as they were,
// which is checked with values planted beforehand.
struct Records {
  Problem p;
  GraphSettings g;
  // The values these calls leave are the ones kDefaultTail spells out, so a change to a default
  // that the file holds has to be made there as well.
  Records() {
    fit::resetProblem(p);
    plot::setGraphDefaults(g, plot::PrinterDescription{});
    plot::resetGraphSettings(g);
  }
};

DataFileRead readText(const std::string& text, Records& r) {
  std::istringstream in(text);
  return readDataText(in, r.p, r.g);
}

// A file's lines joined with CR LF (the last line ended too).
std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += "\r\n";
  return text;
}

// The lines of a file after the data pairs, as the writer makes them for the defaults.
const std::initializer_list<std::string_view> kDefaultTail = {
    "-1e10 1e10   Min/max range for x",
    "0  Printer resolution. 0=High, 1=Medium, 2=Low",
    "",
    "",
    "",
    "6.5 5  x,y axis lengths",
    "0 0  x,y minimum values on axes",
    "0 0  x,y maximum values on axes",
    "2 2  x,y decimal places on axes",
    "10 10  x,y major divisions",
    "1 1  x,y minor divisions between majors",
    "2 2  x,y 0=Natural, 1=Scientific, 2=Auto",
    "0 0  x,y 0=linear scale, 1=log",
    "0 0  x,y grid on axes. 0=None, 1=Major, 2=Minor",
    "0 0  Color,Background of graph",
};

std::string tail(std::string_view fitType = "0") {
  // The joined string is a temporary that the list sees through a string_view. It lives until the
  // end of this full expression, by which time crlf has copied it; a list kept in a variable would
  // dangle.
  return crlf(kDefaultTail) + crlf({std::string(fitType) + "  Type of fit"});
}

TEST(DataFile, WritesTheTwentyFourKindsOfLineWithCrLf) {
  Records r;
  r.p.functionLines[0] = "a*exp(b*x)";
  r.p.functionLines[2] = "+c";  // the empty line between is not written
  // Constants are written in slot order, a, b, c, whatever the order of assignment. constantCount
  // is not set here, so the "3 constants..." expected below has to come from the slots that have
  // names. The mark stands directly before the name, so an unmarked constant shows two blanks:
  // "-1.23e-2  b".
  r.p.constants[1] = {"a", 2.5, '*'};
  r.p.constants[3] = {"c", 1e-7, '*'};
  r.p.constants[2] = {"b", -0.0123, ' '};
  r.p.dataCount = 2;
  r.p.data[1] = {1, 2.5};
  r.p.data[2] = {1.5, 1234567.891};
  r.p.fitType = fit::FitType::AbsoluteFit;
  const std::string expected =
      crlf({"Vexa data file", "x", "a*exp(b*x)", "+c", "*** ", "3 constants...", "2.5 *a",
            "-1.23e-2  b", "1e-7 *c", "2 data pairs.", "1  2.5", "1.5  1234567.891"}) +
      tail("1");
  EXPECT_EQ(dataFileText(r.p, r.g), expected);
}

TEST(DataFile, AxisLengthsAndRangesFollowTheDisplayFormatOtherRealsNineDecimals) {
  Records r;
  r.p.constants[1] = {"k", 3.14159265358979, ' '};
  r.g.x.length = 6.123456;
  r.g.y.minimum = -0.000123456;
  // Two decimals apply to the axis values: 6.123456 becomes 6.12, and -0.000123456 becomes -0, its
  // sign kept. The constant ignores this format and gets nine decimals, 3.141592654. The line ends
  // in the searched texts tie each match to a whole line.
  r.p.realFormat = {core::RealKind::Natural, 2};
  const std::string text = dataFileText(r.p, r.g);
  EXPECT_NE(text.find("\r\n3.141592654  k\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n6.12 5  x,y axis lengths\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n0 -0  x,y minimum values on axes\r\n"), std::string::npos);
}

TEST(DataFile, SavingAndReadingBackRestoresEveryFieldTheFileHolds) {
  Records saved;
  Problem& p = saved.p;
  GraphSettings& g = saved.g;
  p.constants[fit::independentSlot].name = "temp";
  for (int k = 0; k < 10; ++k) p.functionLines[static_cast<std::size_t>(k)] = "";
  p.functionLines[1] = "a1*exp(-abcdefgh*temp)";  // moves up to line 1
  p.functionLines[4] = "+c";
  // Slots 5, 2 and 9 are left with gaps on purpose. The file has no slot numbers, so they come
  // back packed as 2, 1 and 3.
  p.constants[5] = {"abcdefgh", -2.5e-12, '*'};
  p.constants[2] = {"a1", 1234.5, '*'};
  p.constants[9] = {"c", 0, ' '};
  p.dataCount = 300;
  for (int row = 1; row <= 300; ++row)
    p.data[static_cast<std::size_t>(row)] = {row * 0.25 - 10, 1.0 / row};
  p.searchMin = -3.5;
  p.searchMax = 12e20;
  p.fitType = fit::FitType::Solve;
  g.resolution = 2;
  g.heading = "Decay of sample 3, run 2";
  g.xHeading = "time / s";
  g.yHeading = "counts";
  // The two axes differ in each of their nine values, so a reader or writer that swapped x and y
  // would be caught.
  g.x = {4.25, -1, 99.5, 3, 7, 4, 1, 1, 2};
  g.y = {3.5, 0.001, 1000, 0, 12, 0, 2, 0, 1};
  g.colour = 14;
  g.background = 1;
  g.symbolSize = 9;

  Records back;
  back.p.dataCount = 5;
  back.p.constants[1] = {"old", 1, '*'};
  // A block chosen for the old data must not survive the reading: 3 to 7 has to come back as 1 to
  // 2000, the whole table.
  back.p.blockFirst = 3;
  back.p.blockLast = 7;
  ASSERT_EQ(readText(dataFileText(p, g), back), DataFileRead::Complete);
  const Problem& q = back.p;
  EXPECT_EQ(q.constants[fit::independentSlot].name, "temp");
  EXPECT_EQ(q.functionLines[0], "a1*exp(-abcdefgh*temp)");
  EXPECT_EQ(q.functionLines[1], "+c");
  for (int k = 2; k < 10; ++k) EXPECT_EQ(q.functionLines[static_cast<std::size_t>(k)], "");
  // Constants take slots 1.. in the order of the file, which is slot order.
  ASSERT_EQ(q.constantCount, 3);
  EXPECT_EQ(q.constants[1].name, "a1");
  EXPECT_EQ(q.constants[1].value, 1234.5);
  EXPECT_EQ(q.constants[1].fitMark, '*');
  EXPECT_EQ(q.constants[2].name, "abcdefgh");
  EXPECT_EQ(q.constants[2].value, -2.5e-12);
  EXPECT_EQ(q.constants[2].fitMark, '*');
  EXPECT_EQ(q.constants[3].name, "c");
  EXPECT_EQ(q.constants[3].fitMark, ' ');
  EXPECT_EQ(q.constants[4].name, "");
  EXPECT_EQ(q.constantOrder[0], 1);  // a1 < abcdefgh < c
  ASSERT_EQ(q.dataCount, 300);
  for (int row = 1; row <= 300; ++row) {
    EXPECT_DOUBLE_EQ(q.data[static_cast<std::size_t>(row)].x, row * 0.25 - 10);
    // Below 1 the file keeps 9 decimals, from 0.01 down 10 significant digits.
    EXPECT_NEAR(q.data[static_cast<std::size_t>(row)].y, 1.0 / row, 6e-10);
  }
  EXPECT_EQ(q.searchMin, -3.5);
  EXPECT_EQ(q.searchMax, 12e20);
  EXPECT_EQ(q.fitType, fit::FitType::Solve);
  EXPECT_EQ(q.blockFirst, 1);
  EXPECT_EQ(q.blockLast, 2000);
  const GraphSettings& h = back.g;
  EXPECT_EQ(h.resolution, 2);
  EXPECT_EQ(h.heading, g.heading);
  EXPECT_EQ(h.xHeading, g.xHeading);
  EXPECT_EQ(h.yHeading, g.yHeading);
  for (auto [a, b] : {std::pair{&h.x, &g.x}, std::pair{&h.y, &g.y}}) {
    EXPECT_EQ(a->length, b->length);
    EXPECT_EQ(a->minimum, b->minimum);
    EXPECT_EQ(a->maximum, b->maximum);
    EXPECT_EQ(a->decimals, b->decimals);
    EXPECT_EQ(a->majorDivisions, b->majorDivisions);
    EXPECT_EQ(a->minorDivisions, b->minorDivisions);
    EXPECT_EQ(a->numberFormat, b->numberFormat);
    EXPECT_EQ(a->scale, b->scale);
    EXPECT_EQ(a->grid, b->grid);
  }
  EXPECT_EQ(h.colour, 14);
  EXPECT_EQ(h.background, 1);
  EXPECT_EQ(h.symbolSize, 5);  // not in the file
  // What was read writes the same file again.
  EXPECT_EQ(dataFileText(q, h), dataFileText(p, g));
}

TEST(DataFile, TenFunctionLinesReadBackAsTen) {
  Records r;
  // Ten lines of 80 characters fill the function part exactly. Each line has its own letter, so
  // lines lost or exchanged would show.
  for (int k = 0; k < 10; ++k)
    r.p.functionLines[static_cast<std::size_t>(k)] = std::string(80, static_cast<char>('a' + k));
  Records back;
  ASSERT_EQ(readText(dataFileText(r.p, r.g), back), DataFileRead::Complete);
  EXPECT_EQ(back.p.functionLines, r.p.functionLines);
}

TEST(DataFile, AWrongFirstLineLeavesNoFunctionNoConstantsAndTheRestAlone) {
  // The first line has to match exactly: a trailing blank, a small v, an empty line and a
  // shortened text are all refused. The text after it is well formed, so nothing else can cause
  // the refusal.
  for (const char* first : {"Vexa data file ", "vexa data file", "", "Vexa data"}) {
    SCOPED_TRACE(first);
    Records r;
    r.p.functionLines[0] = "a*x";
    r.p.constants[1] = {"a", 2, '*'};
    r.p.constantCount = 1;
    r.p.dataCount = 3;
    r.p.data[2] = {4, 5};
    r.g.heading = "kept";
    const std::string text = crlf({first, "x", "b*x", "*** ", "1 constants...", "7 *b"}) + tail();
    EXPECT_EQ(readText(text, r), DataFileRead::NotDataFile);
    EXPECT_EQ(r.p.functionLines[0], "");
    EXPECT_EQ(r.p.constants[1].name, "");
    EXPECT_EQ(r.p.constantCount, 0);
    EXPECT_EQ(r.p.dataCount, 3);
    EXPECT_EQ(r.p.data[2].y, 5);
    EXPECT_EQ(r.g.heading, "kept");
  }
  Records empty;
  EXPECT_EQ(readText("", empty), DataFileRead::NotDataFile);
}

TEST(DataFile, HandEditedFilesRead) {
  // LF line ends, blanks around numbers and names, a star anywhere, a capital E, hexadecimal.
  const std::string text =
      "Vexa data file\n"
      "  t \n"
      "a*exp(-k*t)\t+b\n"
      "end of function ***\n"
      "  3   constants\n"
      "2.5e-3 *k\n"
      "1.5E+03   a  *\n"
      "  -7   b   \n"
      "2\n"
      "1 2\n"
      "  3\t4   a comment\n"
      "0 100\n"
      "$2\n"
      "Title\nx\ny\n"
      "0.5 0.25\n"
      "-1 -2\n1 2\n3 4\n5 6\n7 8\n9 10\n1 1\n2 3\n4 5\n"
      "3\n";
  Records r;
  ASSERT_EQ(readText(text, r), DataFileRead::Complete);
  EXPECT_EQ(r.p.constants[fit::independentSlot].name, "t");
  // The tab before +b comes back as one blank. In the data pairs below, a tab separates two
  // numbers just as a blank does, and words after the second number are ignored.
  EXPECT_EQ(r.p.functionLines[0], "a*exp(-k*t) +b");
  EXPECT_EQ(r.p.constants[1].name, "k");
  EXPECT_EQ(r.p.constants[1].value, 0.0025);
  EXPECT_EQ(r.p.constants[1].fitMark, '*');
  EXPECT_EQ(r.p.constants[2].name, "a");
  EXPECT_EQ(r.p.constants[2].value, 1500);
  EXPECT_EQ(r.p.constants[2].fitMark, '*');
  EXPECT_EQ(r.p.constants[3].name, "b");
  EXPECT_EQ(r.p.constants[3].fitMark, ' ');
  ASSERT_EQ(r.p.dataCount, 2);
  EXPECT_EQ(r.p.data[2].x, 3);
  EXPECT_EQ(r.p.data[2].y, 4);
  EXPECT_EQ(r.p.searchMax, 100);
  // The line "$2" is the hexadecimal form, read as 2.
  EXPECT_EQ(r.g.resolution, 2);
  EXPECT_EQ(r.g.heading, "Title");
  // A stored axis length below 1 reads as 1.
  EXPECT_EQ(r.g.x.length, 1);
  EXPECT_EQ(r.g.y.length, 1);
  EXPECT_EQ(r.g.x.minimum, -1);
  EXPECT_EQ(r.p.fitType, fit::FitType::FindMaximum);

  // The spaced form "2.5e-3 * k" names k as well.
  Records spaced;
  // The text ends right after its constant, so the reading cannot be complete; the outcome is
  // ignored because the constant is stored by then.
  readText(crlf({"Vexa data file", "x", "*** ", "1 constants...", "2.5e-3 * k"}), spaced);
  EXPECT_EQ(spaced.p.constants[1].name, "k");
  EXPECT_EQ(spaced.p.constants[1].fitMark, '*');
}

TEST(DataFile, TheFunctionPartKeepsTenLinesOfEightyCharacters) {
  std::string text = "Vexa data file\r\nx\r\n";
  // Each line has 100 characters and is cut to 80, the plus sign and 79 letters. The letters run
  // from b to m, so the tenth line kept holds k, and the lines of l and m are dropped.
  for (int k = 1; k <= 12; ++k) text += "+" + std::string(99, static_cast<char>('a' + k)) + "\r\n";
  // The closing stars stand at characters 91 to 93, beyond the 80 that are kept. They must be
  // looked for in the uncut line, or the counts that follow would be taken as more function text.
  text += std::string(90, 'q') + "***\r\n0 constants...\r\n0 data pairs.\r\n" + tail();
  Records r;
  ASSERT_EQ(readText(text, r), DataFileRead::Complete);
  EXPECT_EQ(r.p.functionLines[0], "+" + std::string(79, 'b'));
  EXPECT_EQ(r.p.functionLines[9], "+" + std::string(79, 'k'));
  EXPECT_EQ(r.p.constantCount, 0);
}

TEST(DataFile, AMalformedNumberStopsTheReadingSilently) {
  const std::string head = crlf({"Vexa data file", "x", "a*x", "*** "});
  struct Case {
    const char* name;
    std::string body;
    int dataCount;
    Real searchMin;
  };
  // The nine rows set before the reading are gone in the cases that fail before a pair is read,
  // hence a count of 0. In "pair" the row 5 x is not counted although its x is good, which leaves
  // 2. In "end" the range line has one number: searchMin becomes 7 before the missing second
  // number stops the reading, so a line can be taken in part.
  const Case cases[] = {
      // A bad constant value: the data pairs go, everything after keeps its value.
      {"constant", crlf({"2 constants...", "1 *a", "oops b", "1 data pairs.", "1 2"}), 0, -5},
      // A bad pair: the rows before it stay.
      {"pair", crlf({"1 constants...", "1 *a", "3 data pairs.", "1 2", "3 4", "5 x", "6 7"}), 2,
       -5},
      // The count of pairs itself.
      {"count", crlf({"1 constants...", "1 *a", "many data pairs."}), 0, -5},
      {"negative count", crlf({"-1 constants...", "1 data pairs.", "1 2"}), 0, -5},
      // The file ends early: what was read stays.
      {"end", crlf({"1 constants...", "1 *a", "1 data pairs.", "1 2", "7"}), 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r;
    r.p.searchMin = -5;
    r.p.dataCount = 9;
    r.g.heading = "before";
    r.g.x.length = 0.25;  // raised to 1 even when its line is never reached
    EXPECT_EQ(readText(head + c.body, r), DataFileRead::Stopped);
    EXPECT_EQ(r.p.functionLines[0], "a*x");
    EXPECT_EQ(r.p.dataCount, c.dataCount);
    EXPECT_EQ(r.p.searchMin, c.searchMin);
    EXPECT_EQ(r.g.heading, "before");
    EXPECT_EQ(r.g.x.length, 1);
  }
}

TEST(DataFile, CountsBeyondTheTablesKeepWhatFitsAndReadOn) {
  std::string text = crlf({"Vexa data file", "x", "*** ", "130 constants..."});
  for (int i = 1; i <= 130; ++i) text += std::to_string(i) + " c" + std::to_string(i) + "\r\n";
  text += "2005 data pairs.\r\n";
  for (int row = 1; row <= 2005; ++row) text += std::to_string(row) + "  1\r\n";
  // Three constants (130 - 127) and five pairs (2005 - 2000) do not fit, yet their lines have to
  // be consumed. If the reader stopped taking lines at the table's limit, "128 c128" would be read
  // as the count of pairs and this range would be missed.
  text += "-2 2   Min/max range for x\r\n";
  Records r;
  std::istringstream in(text);
  DataFileLosses losses;
  EXPECT_EQ(readDataText(in, r.p, r.g, &losses), DataFileRead::Stopped);  // ends after the range
  EXPECT_EQ(losses.constants, 3);
  EXPECT_EQ(losses.pairs, 5);
  EXPECT_EQ(lossMessage(losses), "Only the first 127 constants and 2000 data pairs were read.");
  EXPECT_EQ(lossMessage({0, 1}), "Only the first 2000 data pairs were read.");
  EXPECT_EQ(lossMessage({}), "");
  EXPECT_EQ(r.p.constantCount, 127);
  EXPECT_EQ(r.p.constants[127].name, "c127");
  EXPECT_EQ(r.p.constants[127].value, 127);
  EXPECT_EQ(r.p.dataCount, 2000);
  EXPECT_EQ(r.p.data[2000].x, 2000);
  EXPECT_EQ(r.p.searchMin, -2);
  EXPECT_EQ(r.p.searchMax, 2);
}

TEST(DataFile, ByteFieldsKeepTheirLowBitsAndAnUnknownFitTypeIsLeft) {
  const std::string head = crlf({"Vexa data file",
                                 "x",
                                 "*** ",
                                 "0 constants...",
                                 "0 data pairs.",
                                 "0 1",
                                 "258",
                                 "",
                                 "",
                                 "",
                                 "6.5 5",
                                 "0 0",
                                 "0 0",
                                 "2 -1",
                                 "10 10",
                                 "1 1",
                                 "2 2",
                                 "0 0",
                                 "0 0",
                                 "0 0"});
  Records r;
  r.p.fitType = fit::FitType::FindMinimum;
  EXPECT_EQ(readText(head + crlf({"9  Type of fit"}), r), DataFileRead::Complete);
  // The low eight bits are what is kept: 258 - 256 = 2 here, and -1 becomes 255 for the decimals
  // below.
  EXPECT_EQ(r.g.resolution, 2);
  EXPECT_EQ(r.g.y.decimals, 255);
  EXPECT_EQ(r.p.fitType, fit::FitType::FindMinimum);
  // This reads into the same records, whose type is still FindMinimum after the unknown 9, so
  // Solve can come only from the 4.
  EXPECT_EQ(readText(head + crlf({"4  Type of fit"}), r), DataFileRead::Complete);
  EXPECT_EQ(r.p.fitType, fit::FitType::Solve);
}

TEST(DataFile, AVariableNameTheFunctionCouldNotUseKeepsTheCurrentOne) {
  // Nothing, blanks, a capital, a leading digit and two words: the name s set before the reading
  // has to outlast each of them.
  for (const char* line : {"", "   ", "Time", "2x", "t x"}) {
    SCOPED_TRACE(line);
    Records r;
    r.p.constants[fit::independentSlot].name = "s";
    readText(crlf({"Vexa data file", line, "*** "}), r);
    EXPECT_EQ(r.p.constants[fit::independentSlot].name, "s");
  }
  // A name that is merely too long is cut to its first eight characters, not refused.
  Records r;
  readText(crlf({"Vexa data file", "verylongname", "*** "}), r);
  EXPECT_EQ(r.p.constants[fit::independentSlot].name, "verylong");
}

}  // namespace
}  // namespace vexa::files
