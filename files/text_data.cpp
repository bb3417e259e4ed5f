// Reading columns of numbers from a plain text file.
#include "files/text_data.h"

#include <algorithm>
#include <string>

#include "core/real_format.h"
#include "files/text_input.h"

namespace vexa::files {

namespace {

constexpr std::size_t kLineLength = 255;

void dropLeadingBlanks(std::string_view& s) {
  const std::size_t first = s.find_first_not_of(' ');
  // With nothing but blanks, find_first_not_of gives npos, which is no valid count for
  // remove_prefix; the whole view is dropped instead.
  s.remove_prefix(first == std::string_view::npos ? s.size() : first);
}

// Takes the field up to the first blank or comma (and that separator) off the front of s and
// converts it; false when it is not a number.
bool takeNumber(std::string_view& s, Real& value) {
  const std::size_t end = s.find_first_of(" ,");
  const std::string_view field = s.substr(0, end);
  // Only one separator goes: "3,4" leaves "4", but "3 , 4" leaves ", 4", whose next field is
  // empty. Without a separator, npos + 1 would wrap to 0 and remove nothing.
  s.remove_prefix(end == std::string_view::npos ? s.size() : end + 1);
  int errorPosition = 0;
  core::textToReal(field, value, errorPosition);
  return errorPosition == 0;
}

}  // namespace

std::optional<TextValues> parseTextDataLine(std::string_view line, TextColumns columns) {
  TextValues values;
  dropLeadingBlanks(line);
  if (!takeNumber(line, values.first)) return std::nullopt;
  if (columns == TextColumns::Both) {
    dropLeadingBlanks(line);
    if (!takeNumber(line, values.second)) return std::nullopt;
  }
  return values;
}

TextDataRead readTextData(std::istream& in, fit::Problem& p, int row, TextColumns columns) {
  TextInput text(in);
  // The inner clamp keeps the upper bound within the table: with 10 pairs, row 50 becomes 11.
  row = std::clamp(row, 1, std::clamp(p.dataCount, 0, fit::MAX_DATA_PAIRS - 1) + 1);
  std::string line;
  while (row < fit::MAX_DATA_PAIRS && text.readLine(line, kLineLength)) {
    const std::optional<TextValues> values = parseTextDataLine(line, columns);
    if (!values) continue;
    fit::DataPair& pair = p.data[static_cast<std::size_t>(row)];
    // Clears what an earlier, longer table may have left here, as XOnly and YOnly set just one
    // column.
    if (row > p.dataCount) pair = {};
    switch (columns) {
      case TextColumns::Both: pair = {values->first, values->second}; break;
      case TextColumns::XOnly: pair.x = values->first; break;
      case TextColumns::YOnly: pair.y = values->first; break;
    }
    // Overwriting rows in the middle must not shorten the table.
    p.dataCount = std::max(p.dataCount, row);
    ++row;
  }
  bool tableFull = false;
  // Reads on without storing, so that trailing headings or blank lines don't count as lost data.
  while (row == fit::MAX_DATA_PAIRS && !tableFull && text.readLine(line, kLineLength))
    tableFull = parseTextDataLine(line, columns).has_value();
  return {row, text.failed(), tableFull};
}

}  // namespace vexa::files
