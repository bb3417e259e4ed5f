// Reading columns of numbers. The input is read a block at a time and cut into lines; the rows
// go into chunks of a fixed size while the file is read, and only at its end into the problem's
// table, each chunk freed as it is copied: the rows are never held twice over (as a growing
// table's copies would hold them), and a fault leaves the problem's data as they were.
#include "files/column_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

namespace vexa::files {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr int kChunkRows = 1 << 16;  // 1 MiB of pairs: large enough to be given back when freed

using Separator = char;  // '\t', ';', ',' or kBlanks
constexpr Separator kBlanks = ' ';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Physical lines of a stream, without their line ends (LF, or CR LF).
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in), block_(kReadBlock) {}

  // The next line into line, valid until the next call; false at the end of the input. A line
  // longer than kMaxColumnLineLength sets tooLong and keeps only its start.
  bool next(std::string_view& line, bool& tooLong) {
    tooLong = false;
    if (at_ == end_ && !fill()) return false;
    const char* from = block_.data() + at_;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
    if (lf != nullptr) {
      // The whole line is in the block, as nearly every line is: it is not copied.
      line = std::string_view(from, static_cast<std::size_t>(lf - from));
      at_ += line.size() + 1;
    } else {
      gather();
      line = spill_;
    }
    // A UTF-8 byte-order mark, as spreadsheets write it, is no part of the first field.
    if (++number_ == 1 && line.starts_with(kByteOrderMark))
      line.remove_prefix(kByteOrderMark.size());
    if (line.size() > kMaxColumnLineLength) {
      tooLong = true;
      line = line.substr(0, kMaxColumnLineLength);
    } else if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    return true;
  }

  std::int64_t number() const { return number_; }
  bool failed() const { return in_.bad(); }

 private:
  bool fill() {
    if (in_.bad() || in_.eof()) return false;
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    at_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    return end_ > 0;
  }

  // A line that goes on past the block (or ends the input without a line end), from the
  // block's rest on, into spill_.
  void gather() {
    spill_.clear();
    for (;;) {
      if (at_ == end_ && !fill()) return;
      const char* from = block_.data() + at_;
      const char* stop = block_.data() + end_;
      const char* lf = static_cast<const char*>(std::memchr(from, '\n', stop - from));
      const char* upTo = lf != nullptr ? lf : stop;
      const auto count = static_cast<std::size_t>(upTo - from);
      const std::size_t room =
          kMaxColumnLineLength + 1 - std::min(spill_.size(), kMaxColumnLineLength + 1);
      spill_.append(from, std::min(count, room));
      at_ += count;
      if (lf != nullptr) {
        ++at_;
        return;
      }
      // Too long already: the rest is not read (a device such as /dev/zero never ends).
      if (spill_.size() > kMaxColumnLineLength) return;
    }
  }

  std::istream& in_;
  std::vector<char> block_;
  std::size_t at_ = 0, end_ = 0;
  std::string spill_;
  std::int64_t number_ = 0;
};

// The fields of one record. A quoted field's text (its quotes taken off, "" read as ") is kept
// in `unquoted`, reserved to the record's length so that the views into it stay valid.
struct Fields {
  std::vector<std::string_view> views;
  std::string unquoted;
};

std::string_view trimmed(std::string_view s, Separator sep) {
  const auto blank = [sep](char c) { return c == ' ' || (c == '\t' && sep != '\t'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A quoted field from record[i] (its opening quote) on: its text into f.unquoted, i past the
// closing quote. False when the record ends inside it.
bool takeQuoted(std::string_view record, std::size_t& i, Fields& f, std::string_view& field) {
  const std::size_t start = f.unquoted.size();
  for (++i;; ++i) {
    if (i >= record.size()) return false;
    if (record[i] != '"') {
      f.unquoted += record[i];
    } else if (i + 1 < record.size() && record[i + 1] == '"') {
      f.unquoted += '"';
      ++i;
    } else {
      ++i;
      break;
    }
  }
  field = std::string_view(f.unquoted).substr(start);
  return true;
}

// Splits record into its fields. False when a quoted field is still open at its end: the
// record goes on on the next line.
bool splitFields(std::string_view record, Separator sep, Fields& f) {
  f.views.clear();
  f.unquoted.clear();
  if (sep != kBlanks && record.find('"') == std::string_view::npos) {
    // No quotes, as in most files: each separator ends a field.
    for (std::size_t start = 0;;) {
      const std::size_t end = record.find(sep, start);
      f.views.push_back(trimmed(record.substr(start, end - start), sep));
      if (end == std::string_view::npos) return true;
      start = end + 1;
    }
  }
  f.unquoted.reserve(record.size());
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < record.size() && (record[i] == ' ' || (record[i] == '\t' && sep != '\t'))) ++i;
  };
  for (;;) {
    skipBlanks();
    if (sep == kBlanks && i >= record.size()) return true;
    std::string_view field;
    if (i < record.size() && record[i] == '"') {
      if (!takeQuoted(record, i, f, field)) return false;
      // Whatever stands between the closing quote and the separator is passed over.
      while (i < record.size() && (sep == kBlanks ? !isBlank(record[i]) : record[i] != sep)) ++i;
    } else {
      const std::size_t start = i;
      while (i < record.size() && (sep == kBlanks ? !isBlank(record[i]) : record[i] != sep)) ++i;
      field = trimmed(record.substr(start, i - start), sep);
    }
    f.views.push_back(field);
    if (i >= record.size()) return true;
    if (sep != kBlanks) ++i;  // past the separator; one at the end leaves an empty last field
  }
}

// The separator of a file from its first record: a tab, else a semicolon, else a comma outside
// quotes, else runs of blanks.
Separator detectSeparator(std::string_view record) {
  bool quoted = false, tab = false, semicolon = false, comma = false;
  for (const char c : record) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    tab = tab || c == '\t';
    semicolon = semicolon || c == ';';
    comma = comma || c == ',';
  }
  return tab ? '\t' : semicolon ? ';' : comma ? ',' : kBlanks;
}

enum class NumberText : std::uint8_t { Finite, NotFinite, NotANumber };

// A field as a number: the whole of it, with an optional sign, in the forms of C's strtod
// (decimals, exponents, "nan" and "inf", which are refused as not finite). Blanks around it
// count for nothing, inside quotes (" 0.5 ") as well as outside.
NumberText parseNumber(std::string_view text, Real& value) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return NumberText::NotANumber;
  }
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || stop != end) return NumberText::NotANumber;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the doubles, or below them (which strtod takes to a denormal or 0).
    value = std::strtod(std::string(text).c_str(), nullptr);
  } else if (ec != std::errc()) {
    return NumberText::NotANumber;
  }
  return std::isfinite(value) ? NumberText::Finite : NumberText::NotFinite;
}

// A first record names the columns when a chosen column of it holds a field that is not a
// number (finite or not); the columns not chosen may hold anything in a line of data.
bool isWord(std::string_view field) {
  Real value = 0;
  return !field.empty() && parseNumber(field, value) == NumberText::NotANumber;
}
bool isHeader(const Fields& f, std::initializer_list<int> columns) {
  return std::any_of(columns.begin(), columns.end(), [&](int column) {
    return column >= 0 && static_cast<std::size_t>(column) < f.views.size() &&
           isWord(f.views[static_cast<std::size_t>(column)]);
  });
}

std::string quotedList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "'" : ", '") + name + "'";
  return list;
}

// The rows while the file is read: chunks of pairs and of sigmas.
struct RowStore {
  bool weighted = false;
  int count = 0;
  std::vector<std::unique_ptr<fit::DataPair[]>> pairs;
  std::vector<std::unique_ptr<Real[]>> sigmas;

  void add(Real x, Real y, Real sigma) {
    const int within = count % kChunkRows;
    if (within == 0) {
      pairs.emplace_back(new fit::DataPair[kChunkRows]);
      if (weighted) sigmas.emplace_back(new Real[kChunkRows]);
    }
    pairs.back()[within] = {x, y};
    if (weighted) sigmas.back()[within] = sigma;
    ++count;
  }

  // Moves the rows into p, freeing each chunk once it is copied.
  void moveInto(fit::Problem& p) {
    const int rows = std::max(count, fit::MAX_DATA_PAIRS);
    std::vector<fit::DataPair> data;
    data.reserve(static_cast<std::size_t>(rows) + 1);
    data.emplace_back();
    std::vector<Real> sigma;
    if (weighted) {
      sigma.reserve(static_cast<std::size_t>(count) + 1);
      sigma.push_back(0);
    }
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const int n = std::min(kChunkRows, count - static_cast<int>(k) * kChunkRows);
      data.insert(data.end(), pairs[k].get(), pairs[k].get() + n);
      pairs[k].reset();
      if (weighted) {
        sigma.insert(sigma.end(), sigmas[k].get(), sigmas[k].get() + n);
        sigmas[k].reset();
      }
    }
    data.resize(static_cast<std::size_t>(rows) + 1);
    p.data = std::move(data);
    p.sigma = std::move(sigma);
    p.dataCount = count;
    p.blockFirst = 1;
    p.blockLast = rows;
  }
};

class ColumnReader {
 public:
  ColumnReader(std::istream& in, const ColumnChoice& choice) : lines_(in), choice_(choice) {}

  ColumnDataRead run(fit::Problem& p) {
    store_.weighted = !choice_.sigma.empty();
    bool first = true;
    while (nextRecord()) {
      if (first) {
        first = false;
        separator_ = detectSeparator(record_);
        if (!split()) return result_;
        // A column chosen by its name needs the header; others find out whether there is one.
        const bool named = !isColumnNumber(choice_.x) || !isColumnNumber(choice_.y) ||
                           !(choice_.sigma.empty() || isColumnNumber(choice_.sigma));
        if (!named && !chooseColumns()) return result_;
        if (named && std::none_of(fields_.views.begin(), fields_.views.end(), isWord)) {
          chooseColumns();  // a line of numbers is no header: the names are not found
          return result_;
        }
        if (named || isHeader(fields_, {xColumn_, yColumn_, sigmaColumn_})) {
          result_.names.assign(fields_.views.begin(), fields_.views.end());
          if (!chooseColumns()) return result_;
          continue;
        }
      } else if (!split()) {
        return result_;
      }
      if (!takeRow()) return result_;
    }
    if (!result_.message.empty()) return result_;  // a line too long or a read failure
    if (store_.count == 0) {
      fail(0, "holds no data rows");
      return result_;
    }
    store_.moveInto(p);
    result_.ok = true;
    result_.rows = store_.count;
    return result_;
  }

 private:
  bool fail(std::int64_t line, std::string message) {
    result_.ok = false;
    result_.line = line;
    result_.message = std::move(message);
    return false;
  }

  // The next record that is neither blank nor a comment into record_ (lines joined where a
  // quoted field goes on); false at the end of the input or at a fault (message set).
  bool nextRecord() {
    bool tooLong = false;
    for (;;) {
      if (!lines_.next(record_, tooLong)) return endOfInput();
      recordLine_ = lines_.number();
      if (tooLong) return tooLongLine();
      const auto text = record_.find_first_not_of(" \t");
      if (text == std::string::npos || record_[text] == '#') continue;
      return true;
    }
  }

  bool endOfInput() {
    if (!lines_.failed()) return false;
    result_.readFailed = true;
    return fail(lines_.number() + 1,
                "cannot be read after line " + std::to_string(lines_.number()));
  }

  bool tooLongLine() {
    return fail(lines_.number(), "line " + std::to_string(lines_.number()) + " is longer than " +
                                     std::to_string(kMaxColumnLineLength) + " characters");
  }

  // Splits record_, joining the lines after it while a quoted field is open.
  bool split() {
    std::string_view more;
    bool tooLong = false;
    while (!splitFields(record_, separator_, fields_)) {
      // The record is kept whole before the next line is read over the block it stands in.
      if (record_.data() != joined_.data()) {
        joined_.assign(record_);
        record_ = joined_;
      }
      if (!lines_.next(more, tooLong)) {
        if (lines_.failed()) return endOfInput();
        return fail(recordLine_, "line " + std::to_string(recordLine_) +
                                     ": a quoted field is not closed by the end of the file");
      }
      if (tooLong || record_.size() + more.size() >= kMaxColumnLineLength) return tooLongLine();
      joined_ += '\n';
      joined_ += more;
      record_ = joined_;
    }
    return true;
  }

  // The 0-based column of a choice, from its number or the header's names.
  bool resolve(const std::string& choice, int& column) {
    if (isColumnNumber(choice)) {
      const std::size_t digits = choice.find_first_not_of('0');
      const std::string_view number =
          std::string_view(choice).substr(std::min(digits, choice.size()));
      if (number.empty() || number.size() > 9) return fail(0, "has no column " + choice);
      column = std::stoi(std::string(number)) - 1;
      return true;
    }
    if (result_.names.empty())
      return fail(0,
                  "has no header line to name its columns, so no column is named '" + choice + "'");
    const auto at = std::find(result_.names.begin(), result_.names.end(), choice);
    if (at == result_.names.end())
      return fail(0, "no column is named '" + choice + "'; the header line names " +
                         quotedList(result_.names));
    column = static_cast<int>(at - result_.names.begin());
    return true;
  }

  bool chooseColumns() {
    if (!resolve(choice_.x, xColumn_) || !resolve(choice_.y, yColumn_)) return false;
    return choice_.sigma.empty() || resolve(choice_.sigma, sigmaColumn_);
  }

  // "column 2", with its name when the header gives one: "column 2 (y)".
  std::string columnName(int column) const {
    std::string text = "column " + std::to_string(column + 1);
    if (static_cast<std::size_t>(column) < result_.names.size() &&
        !result_.names[static_cast<std::size_t>(column)].empty())
      text += " (" + result_.names[static_cast<std::size_t>(column)] + ")";
    return text;
  }

  // The value of the record's field in column; false with the fault's message.
  bool value(int column, Real& v) {
    if (static_cast<std::size_t>(column) >= fields_.views.size()) {
      const std::size_t count = fields_.views.size();
      return fail(recordLine_, lineName() + " has no " + columnName(column) + ": it has " +
                                   std::to_string(count) + (count == 1 ? " column" : " columns"));
    }
    const std::string_view field = fields_.views[static_cast<std::size_t>(column)];
    const NumberText number = field.empty() ? NumberText::NotANumber : parseNumber(field, v);
    if (number == NumberText::Finite) return true;
    // The message is made only for the fault: a good row costs no text.
    const std::string where = lineName() + ", " + columnName(column);
    if (field.empty()) return fail(recordLine_, where + " is empty");
    const char* what =
        number == NumberText::NotFinite ? "' is not a finite number" : "' is not a number";
    return fail(recordLine_, where + ": '" + std::string(field) + what);
  }

  std::string lineName() const { return "line " + std::to_string(recordLine_); }

  bool takeRow() {
    Real x = 0, y = 0, sigma = 0;
    if (!value(xColumn_, x) || !value(yColumn_, y)) return false;
    if (store_.weighted) {
      if (!value(sigmaColumn_, sigma)) return false;
      if (!(sigma > 0))
        return fail(recordLine_,
                    lineName() + ", " + columnName(sigmaColumn_) + ": the standard deviation " +
                        std::string(fields_.views[static_cast<std::size_t>(sigmaColumn_)]) +
                        " is not above 0");
    }
    if (store_.count >= kMaxColumnRows)
      return fail(recordLine_, "holds more than " + std::to_string(kMaxColumnRows) + " data rows");
    store_.add(x, y, sigma);
    return true;
  }

  LineSource lines_;
  const ColumnChoice& choice_;
  ColumnDataRead result_;
  RowStore store_;
  std::string_view record_;  // the record read last: a line of lines_, or joined_
  std::string joined_;       // a record of several lines, joined where a quoted field goes on
  std::int64_t recordLine_ = 0;
  Fields fields_;
  Separator separator_ = kBlanks;
  int xColumn_ = 0, yColumn_ = 1, sigmaColumn_ = -1;
};

}  // namespace

bool isColumnNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ColumnDataRead readColumnData(std::istream& in, const ColumnChoice& choice, fit::Problem& p) {
  try {
    return ColumnReader(in, choice).run(p);
  } catch (const std::bad_alloc&) {
    ColumnDataRead result;
    result.message = "holds more rows than the memory can hold";
    return result;
  }
}

}  // namespace vexa::files
