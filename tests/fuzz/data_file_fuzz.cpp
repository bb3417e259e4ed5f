// Fuzz target: any bytes as a data file. Reading may stop anywhere, but never crashes, hangs or
// reads out of bounds, and always leaves records the program can use: counts inside the
// tables, names and lines inside their lengths, axis lengths of at least 1. What was read then
// survives a save: written, read again and written, it gives the same file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "files/data_file.h"
#include "tests/fuzz/require.h"

namespace {

using namespace vexa;
using fuzz::require;

void checkRecords(const fit::Problem& p, const plot::GraphSettings& g) {
  require(p.dataCount >= 0 && p.dataCount <= fit::MAX_DATA_PAIRS);
  require(p.constantCount >= 0 && p.constantCount <= fit::MAX_CONSTANTS);
  require(p.blockFirst == 1 && p.blockLast == fit::MAX_DATA_PAIRS);
  require(static_cast<int>(p.fitType) < fit::kFitTypeCount);
  require(!p.constants[fit::independentSlot].name.empty());
  for (const fit::Constant& c : p.constants)
    require(c.name.size() <= static_cast<std::size_t>(fit::kMaxNameLength));
  for (const std::string& line : p.functionLines)
    require(line.size() <= static_cast<std::size_t>(fit::FUNCTION_LINE_WIDTH));
  for (const std::string* heading : {&g.heading, &g.xHeading, &g.yHeading})
    require(heading->size() <= static_cast<std::size_t>(plot::kMaxHeadingLength));
  require(g.x.length >= 1 && g.y.length >= 1);
}

// Reads text into fresh records and returns what a save of them writes.
std::string readAndWrite(const std::string& text, fit::Problem& p, plot::GraphSettings& g) {
  fit::resetProblem(p);
  plot::setGraphDefaults(g, plot::PrinterDescription{});
  std::istringstream in(text);
  files::readDataText(in, p, g);
  checkRecords(p, g);
  return files::dataFileText(p, g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fit::Problem p;
  static plot::GraphSettings g;
  const std::string once =
      readAndWrite(std::string(reinterpret_cast<const char*>(data), size), p, g);
  const std::string twice = readAndWrite(once, p, g);
  require(readAndWrite(twice, p, g) == twice);
  return 0;
}
