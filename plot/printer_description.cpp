// The printer description in force, and the reader of the description file.
#include "plot/printer_description.h"

#include <cmath>
#include <fstream>

#include "core/real_format.h"

namespace vexa::plot {

PrinterDescription printerDescription;

namespace {

constexpr int kDescriptionLines = 11;

// The blank-separated tokens of a line (blanks and tabs; a CR left by a CR LF line end too).
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool readInteger(std::string_view token, std::int32_t& value) {
  int errorPosition = 0;
  core::textToInt(token, value, errorPosition);
  return errorPosition == 0;
}

// Page size: the first token as a real above 0 (the rest of the line is a comment).
bool readPageSize(std::string_view line, Real& value) {
  const auto t = tokens(line);
  Real v = 0;
  if (t.empty() || core::convertReal(t[0], v) != 0 || !(v > 0) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Dots per inch: the first token as an integer, stored as its low byte, which must not be 0.
bool readDensity(std::string_view line, std::uint8_t& value) {
  const auto t = tokens(line);
  std::int32_t v = 0;
  if (t.empty() || !readInteger(t[0], v)) return false;
  const auto low = static_cast<std::uint8_t>(v & 0xFF);
  if (low == 0) return false;
  value = low;
  return true;
}

// A control sequence: a count (more than 10 counts as 10), then that many byte values, each
// kept as its low 8 bits; what follows them is ignored.
bool readSequence(std::string_view line, std::string& value) {
  const auto t = tokens(line);
  std::int32_t count = 0;
  if (t.empty() || !readInteger(t[0], count) || count < 0) return false;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), kMaxSequenceLength);
  if (t.size() < n + 1) return false;
  std::string bytes;
  for (std::size_t i = 1; i <= n; ++i) {
    std::int32_t b = 0;
    if (!readInteger(t[i], b)) return false;
    bytes.push_back(static_cast<char>(b & 0xFF));
  }
  value = bytes;
  return true;
}

bool readLine(int number, std::string_view line, PrinterDescription& d) {
  switch (number) {
    case 1: return readPageSize(line, d.pageWidth);
    case 2: return readPageSize(line, d.pageHeight);
    case 3: return readDensity(line, d.xDpiHigh);
    case 4: return readDensity(line, d.xDpiLow);
    case 5: return readDensity(line, d.yDpi);
    default: return readSequence(line, d.sequences[static_cast<std::size_t>(number - 6)]);
  }
}

}  // namespace

void parsePrinterDescription(std::string_view text, PrinterDescription& description,
                             std::vector<int>* badLines) {
  std::size_t pos = 0;
  for (int number = 1; number <= kDescriptionLines; ++number) {
    if (pos >= text.size()) {
      if (badLines != nullptr) badLines->push_back(number);
      continue;
    }
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!readLine(number, line, description) && badLines != nullptr) badLines->push_back(number);
  }
}

bool readPrinterDescription(const std::string& path, PrinterDescription& description,
                            std::vector<int>* badLines) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Eleven short lines: whatever lies beyond the first 64 KiB cannot matter (and a device such
  // as /dev/zero named by mistake must not be read for ever).
  std::string text(64 * 1024, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  parsePrinterDescription(text, description, badLines);
  return true;
}

}  // namespace vexa::plot
