// Writing a problem as a data file and reading one back.
#include "files/data_file.h"

#include <algorithm>

#include "core/real_format.h"
#include "files/text_input.h"

namespace vexa::files {

namespace {

using fit::MAX_CONSTANTS;
using fit::MAX_DATA_PAIRS;

constexpr core::RealFormat kFileFormat{core::RealKind::Auto, 9};
constexpr std::size_t kLongLine = 255;
constexpr std::string_view kBlanks = " \t";

// ---- Writing ----

struct Writer {
  std::string text;
  const core::RealFormat display;

  void line(std::string_view s) {
    text += s;
    text += "\r\n";
  }
  static std::string real(Real v) { return core::formatReal(v, 0, kFileFormat, true); }
  std::string shown(Real v) const { return core::formatReal(v, 0, display, true); }
  static std::string integer(int v) { return std::to_string(v); }

  // An axis field written for x and y on one line, followed by its comment.
  template <typename Field>
  void axisPair(const plot::GraphSettings& g, Field field, std::string_view comment) {
    line(integer(g.x.*field) + " " + integer(g.y.*field) + std::string(comment));
  }
  template <typename Field>
  void axisReals(const plot::GraphSettings& g, Field field, std::string_view comment) {
    line(shown(g.x.*field) + " " + shown(g.y.*field) + std::string(comment));
  }
};

// ---- Reading ----

// The reader's position in the file and whether a number has failed so far; once one has,
// every later read is passed over and the fields keep their values.
struct Reader {
  TextInput text;
  bool ok = true;

  void real(Real& field) {
    Real value = 0;
    if (ok) ok = text.readReal(value);
    if (ok) field = value;
  }
  // An integer into a byte field keeps its low 8 bits.
  void byte(std::uint8_t& field) {
    std::int32_t value = 0;
    if (ok) ok = text.readInteger(value);
    if (ok) field = static_cast<std::uint8_t>(value & 0xFF);
  }
  void count(int& field) {
    std::int32_t value = 0;
    if (ok) ok = text.readInteger(value) && value >= 0;
    if (ok) field = value;
  }
  void wholeLine(std::string& field, std::size_t keep) {
    std::string line;
    if (ok) ok = text.readLine(line, keep);
    if (ok) field = line;
  }
  void endLine() {
    if (ok) text.skipLine();
  }
  template <typename Field>
  void axisBytes(plot::GraphSettings& g, Field field) {
    byte(g.x.*field);
    byte(g.y.*field);
    endLine();
  }
  template <typename Field>
  void axisReals(plot::GraphSettings& g, Field field) {
    real(g.x.*field);
    real(g.y.*field);
    endLine();
  }
};

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The rest of a constant's line after its value: a '*' anywhere marks it, and what is left,
// without blanks around it, is its name.
void readMarkAndName(std::string rest, fit::Constant& c) {
  const std::size_t star = rest.find('*');
  c.fitMark = star == std::string::npos ? ' ' : '*';
  if (star != std::string::npos) rest.erase(star, 1);
  c.name = std::string(trimmed(rest).substr(0, fit::kMaxNameLength));
}

void clearFunctionAndConstants(fit::Problem& p) {
  for (std::string& line : p.functionLines) line.clear();
  for (int k = 1; k <= MAX_CONSTANTS; ++k) p.constants[static_cast<std::size_t>(k)] = {};
  p.constantCount = 0;
}

// The function lines up to the line holding "***", tabs read as blanks.
void readFunction(Reader& r, fit::Problem& p) {
  std::string line;
  int stars = 0;
  std::size_t kept = 0;
  while (r.text.readLine(line, fit::FUNCTION_LINE_WIDTH, &stars) && stars < 3) {
    if (kept >= p.functionLines.size()) continue;
    std::replace(line.begin(), line.end(), '\t', ' ');
    p.functionLines[kept++] = line;
  }
}

void readConstants(Reader& r, fit::Problem& p, int& passedOver) {
  int n = 0;
  r.count(n);
  r.endLine();
  for (int i = 1; i <= n && r.ok; ++i) {
    Real value = 0;
    r.real(value);
    std::string rest;
    if (r.ok) r.text.readLine(rest, kLongLine);
    // Constants beyond the table are read and passed over, so that the lines after them count.
    if (!r.ok) continue;
    if (i > MAX_CONSTANTS) {
      ++passedOver;
      continue;
    }
    fit::Constant& c = p.constants[static_cast<std::size_t>(i)];
    c.value = value;
    readMarkAndName(rest, c);
  }
}

void readData(Reader& r, fit::Problem& p, int& passedOver) {
  int m = 0;
  r.count(m);
  r.endLine();
  int stored = 0;
  for (int row = 1; row <= m && r.ok; ++row) {
    fit::DataPair pair;
    r.real(pair.x);
    r.real(pair.y);
    r.endLine();
    if (r.ok && row <= MAX_DATA_PAIRS) {
      p.data[static_cast<std::size_t>(row)] = pair;
      stored = row;
    } else if (r.ok) {
      ++passedOver;
    }
  }
  // Only rows read whole count; rows after a failed one would still be the old data.
  p.dataCount = stored;
}

// Marks every named slot as used, so that rebuilding the table only recounts and reorders it.
void recountConstants(fit::Problem& p) {
  std::array<bool, MAX_CONSTANTS + 1> all{};
  all.fill(true);
  fit::rebuildConstantTable(p, all, false);
}

}  // namespace

std::string dataFileText(const fit::Problem& p, const plot::GraphSettings& g) {
  Writer w{{}, p.realFormat};
  const std::string& variable = p.constants[fit::independentSlot].name;
  w.line(kDataFileHeader);
  w.line(variable);
  for (const std::string& line : p.functionLines)
    if (!line.empty()) w.line(line);
  w.line("*** ");

  int n = 0;
  for (int k = 1; k <= MAX_CONSTANTS; ++k)
    if (!p.constants[static_cast<std::size_t>(k)].name.empty()) ++n;
  w.line(Writer::integer(n) + " constants...");
  for (int k = 1; k <= MAX_CONSTANTS; ++k) {
    const fit::Constant& c = p.constants[static_cast<std::size_t>(k)];
    if (c.name.empty()) continue;
    w.line(Writer::real(c.value) + " " + (c.fitMark == '*' ? '*' : ' ') + c.name);
  }

  const int m = std::clamp(p.dataCount, 0, MAX_DATA_PAIRS);
  w.line(Writer::integer(m) + " data pairs.");
  for (int row = 1; row <= m; ++row) {
    const fit::DataPair& pair = p.data[static_cast<std::size_t>(row)];
    w.line(Writer::real(pair.x) + "  " + Writer::real(pair.y));
  }

  w.line(Writer::real(p.searchMin) + " " + Writer::real(p.searchMax) + "   Min/max range for " +
         variable);
  w.line(Writer::integer(g.resolution) + "  Printer resolution. 0=High, 1=Medium, 2=Low");
  w.line(g.heading);
  w.line(g.xHeading);
  w.line(g.yHeading);
  using plot::AxisSettings;
  w.axisReals(g, &AxisSettings::length, "  x,y axis lengths");
  w.axisReals(g, &AxisSettings::minimum, "  x,y minimum values on axes");
  w.axisReals(g, &AxisSettings::maximum, "  x,y maximum values on axes");
  w.axisPair(g, &AxisSettings::decimals, "  x,y decimal places on axes");
  w.axisPair(g, &AxisSettings::majorDivisions, "  x,y major divisions");
  w.axisPair(g, &AxisSettings::minorDivisions, "  x,y minor divisions between majors");
  w.axisPair(g, &AxisSettings::numberFormat, "  x,y 0=Natural, 1=Scientific, 2=Auto");
  w.axisPair(g, &AxisSettings::scale, "  x,y 0=linear scale, 1=log");
  w.axisPair(g, &AxisSettings::grid, "  x,y grid on axes. 0=None, 1=Major, 2=Minor");
  w.line(Writer::integer(g.colour) + " " + Writer::integer(g.background) +
         "  Color,Background of graph");
  w.line(Writer::integer(static_cast<int>(p.fitType)) + "  Type of fit");
  return std::move(w.text);
}

std::string lossMessage(const DataFileLosses& losses) {
  const std::string constants = std::to_string(MAX_CONSTANTS) + " constants";
  const std::string pairs = std::to_string(MAX_DATA_PAIRS) + " data pairs";
  if (losses.constants > 0 && losses.pairs > 0)
    return "Only the first " + constants + " and " + pairs + " were read.";
  if (losses.constants > 0) return "Only the first " + constants + " were read.";
  if (losses.pairs > 0) return "Only the first " + pairs + " were read.";
  return {};
}

DataFileRead readDataText(std::istream& in, fit::Problem& p, plot::GraphSettings& g,
                          DataFileLosses* losses) {
  DataFileLosses passedOver;
  clearFunctionAndConstants(p);
  p.solutionSearched = {};  // what searches found belongs to the problem read over
  p.blockFirst = 1;
  p.blockLast = MAX_DATA_PAIRS;
  Reader r{TextInput(in)};
  std::string line;
  if (!r.text.readLine(line, kLongLine) || line != kDataFileHeader)
    return DataFileRead::NotDataFile;

  // A name the function could never use (empty, blanks, capitals) leaves the current one.
  r.wholeLine(line, kLongLine);
  if (r.ok) {
    const std::string_view name = trimmed(line).substr(0, fit::kMaxNameLength);
    if (fit::isVariableName(name)) p.constants[fit::independentSlot].name = std::string(name);
  }
  if (r.ok) readFunction(r, p);
  readConstants(r, p, passedOver.constants);
  recountConstants(p);
  readData(r, p, passedOver.pairs);  // no pairs at all when the reading stopped before them
  if (losses != nullptr) *losses = passedOver;

  r.real(p.searchMin);
  r.real(p.searchMax);
  r.endLine();
  r.byte(g.resolution);
  r.endLine();
  r.wholeLine(g.heading, plot::kMaxHeadingLength);
  r.wholeLine(g.xHeading, plot::kMaxHeadingLength);
  r.wholeLine(g.yHeading, plot::kMaxHeadingLength);
  using plot::AxisSettings;
  r.axisReals(g, &AxisSettings::length);
  g.x.length = std::max<Real>(g.x.length, 1);
  g.y.length = std::max<Real>(g.y.length, 1);
  r.axisReals(g, &AxisSettings::minimum);
  r.axisReals(g, &AxisSettings::maximum);
  r.axisBytes(g, &AxisSettings::decimals);
  r.axisBytes(g, &AxisSettings::majorDivisions);
  r.axisBytes(g, &AxisSettings::minorDivisions);
  r.axisBytes(g, &AxisSettings::numberFormat);
  r.axisBytes(g, &AxisSettings::scale);
  r.axisBytes(g, &AxisSettings::grid);
  r.byte(g.colour);
  r.byte(g.background);
  r.endLine();
  // A type of fit the program does not have leaves the one chosen.
  std::uint8_t type = static_cast<std::uint8_t>(p.fitType);
  r.byte(type);
  if (r.ok && type < fit::kFitTypeCount) p.fitType = static_cast<fit::FitType>(type);
  return r.ok ? DataFileRead::Complete : DataFileRead::Stopped;
}

}  // namespace vexa::files
