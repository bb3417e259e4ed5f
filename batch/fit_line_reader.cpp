// A line of --fit-lines read into the options of a fit whose rows are the line's own: directly
// where the line is plain, by nlohmann's JSON library otherwise. The two take the same problem
// from every line the direct reader takes; tests/batch/fit_line_reader_test.cpp and the fuzz
// target hold them to that.
#include "batch/fit_line_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "batch/batch_run.h"
#include "core/real.h"
#include "core/text.h"
#include "files/column_data.h"
#include "fit/problem.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace vexa::batch {

namespace {

// The members a line may have.
constexpr std::array<std::string_view, 12> kMembers = {
    "id", "function", "variable", "constants",     "fixed",   "x",
    "y",  "sigma",    "relative", "absoluteSigma", "maxIter", "tolDigit"};

// A name as the function uses it: capitals lowered as on the main screen.
bool constantName(std::string_view text, std::string& name) {
  // The name is overwritten before it is checked, so a caller may use it only after true.
  name = core::lowerCase(text);
  return fit::isVariableName(name) && name.size() <= fit::kMaxNameLength;
}

// The direct reader: a plain line, or false. Each member once; texts of printable ASCII without
// escapes; numbers as JSON writes them, integers of at most 18 digits.
class PlainLine {
 public:
  // The line's characters are not copied: at_, function_ and each Start::given point into them, so
  // they must stay in place until read has returned.
  explicit PlainLine(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // Parses the whole line into this object's own fields and writes options only after the last
  // check has passed. A false therefore leaves options as it was, and readFitLine relies on that
  // when it hands the same options to the library reader. The fields are moved out on success, so
  // an object reads one line only.
  bool read(BatchOptions& options) {
    if (!take('{')) return false;
    if (!member()) return false;
    while (take(',')) {
      if (!member()) return false;
    }
    if (!take('}')) return false;
    blank();
    // Anything but blanks after the closing brace refuses the line, such as a second object on it.
    if (at_ != end_ || !has("function") || !has("x") || !has("y")) return false;
    const std::size_t rows = given_->x.size();
    // An empty sigma array is refused here too: the member is present, but its length 0 differs
    // from that of x.
    if (rows == 0 || given_->y.size() != rows || (has("sigma") && given_->sigma.size() != rows) ||
        rows > static_cast<std::size_t>(files::kMaxColumnRows))
      return false;
    // The library's object of start values is ordered by name, as given.
    std::sort(start_.begin(), start_.end(),
              [](const Start& a, const Start& b) { return a.given < b.given; });
    // After the sort equal names are neighbours, so comparing each with the one before finds a
    // repeat. The spelling as given counts: "A" and "a" both pass and give two start values named
    // "a", just as in the library reader.
    for (std::size_t i = 1; i < start_.size(); ++i)
      if (start_[i].given == start_[i - 1].given) return false;
    // A member the line lacks leaves its option as the caller set it; start values and fixed names
    // are appended to those already there.
    if (has("id")) options.idJson = std::move(id_);
    if (has("function")) options.function = std::string(function_);
    if (has("variable")) options.variable = std::move(variable_);
    for (Start& start : start_)
      options.startValues.emplace_back(std::move(start.name), start.value);
    for (std::string& name : fixed_) options.fixed.push_back(std::move(name));
    options.rows = std::move(given_);
    if (has("relative")) options.relative = relative_;
    if (has("absoluteSigma")) options.absoluteSigma = absoluteSigma_;
    if (has("maxIter")) options.maxIter = static_cast<std::int32_t>(maxIter_);
    if (has("tolDigit")) options.tolDigit = static_cast<int>(tolDigit_);
    return true;
  }

 private:
  // The name is kept twice: as given for sorting and finding repeats, and lowered for the fit.
  struct Start {
    std::string_view given;
    std::string name;
    Real value;
  };

  bool has(std::string_view name) const { return (seen_ & bit(name)) != 0; }
  static unsigned bit(std::string_view name) {
    // The bit is the name's place in kMembers: "y" is at index 6, so its bit is 1 << 6 = 64. An
    // unknown name gives 0, which member() refuses. The names must stay few enough for the bits of
    // an unsigned.
    const auto* at = std::find(kMembers.begin(), kMembers.end(), name);
    return at == kMembers.end() ? 0 : 1u << (at - kMembers.begin());
  }

  void blank() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\n' || *at_ == '\r')) ++at_;
  }
  // Blanks are skipped even when c is not found. They mean nothing between tokens, so a caller can
  // try one character after another, as numbers() does with ']' before the first number.
  bool take(char c) {
    blank();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  // Compares only the word's own length, so "truex" passes here; the line is then refused because
  // the caller's next take finds x instead of a comma or brace.
  bool word(std::string_view w) {
    blank();
    if (static_cast<std::size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w)
      return false;
    at_ += w.size();
    return true;
  }

  // Gives the characters between the quotes as a view into the line, without a copy.
  bool text(std::string_view& value) {
    if (!take('"')) return false;
    const char* first = at_;
    while (at_ != end_ && *at_ != '"') {
      // Bytes of 0x80 and above are refused whether char is signed or not: signed they are
      // negative and below 0x20, unsigned they are above 0x7e.
      if (*at_ < 0x20 || *at_ > 0x7e || *at_ == '\\') return false;
      ++at_;
    }
    if (at_ == end_) return false;
    value = std::string_view(first, static_cast<std::size_t>(at_ - first));
    ++at_;
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // A number by JSON's grammar. An integer (no fraction, no exponent) is whole, in integer,
  // and as the library takes it a double by conversion; the others are read as doubles.
  bool number(Real& value, bool& whole, std::int64_t& integer) {
    // The first part only walks p over the grammar; at_ moves once the whole number has matched
    // it.
    blank();
    const char* first = at_;
    const char* p = at_;
    if (p != end_ && *p == '-') ++p;
    const char* digits = p;
    if (p == end_ || !digit(*p)) return false;
    // A leading zero stands alone: of "012" only the 0 is taken, and the caller then finds 1 where
    // a separator should be.
    if (*p == '0')
      ++p;
    else
      while (p != end_ && digit(*p)) ++p;
    const auto integerDigits = p - digits;
    whole = true;
    if (p != end_ && *p == '.') {
      ++p;
      if (p == end_ || !digit(*p)) return false;
      while (p != end_ && digit(*p)) ++p;
      whole = false;
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != end_ && (*p == '+' || *p == '-')) ++p;
      if (p == end_ || !digit(*p)) return false;
      while (p != end_ && digit(*p)) ++p;
      whole = false;
    }
    at_ = p;
    if (whole) {
      // The sign is not counted. The largest integer of 18 digits, 999999999999999999, is well
      // below the limit of 64 bits, so the sum below cannot overflow; a longer one is left to the
      // library reader.
      if (integerDigits > 18) return false;
      integer = 0;
      for (const char* d = digits; d != p; ++d) integer = integer * 10 + (*d - '0');
      // "-0" becomes integer 0 and so the value +0, while "-0.0" goes through from_chars and keeps
      // its sign.
      if (*first == '-') integer = -integer;
      value = static_cast<Real>(integer);
      return true;
    }
    // A number from_chars reports as out of range, such as 1e999, makes the direct reader give up,
    // and the library reader words the error.
    const auto [end, error] = std::from_chars(first, p, value);
    return error == std::errc() && end == p && std::isfinite(value);
  }

  // An empty array is taken here and refused later by the row checks in read. After a comma a
  // number must follow, so "[1,]" fails.
  bool numbers(std::vector<Real>& target, bool positive) {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      Real value;
      bool whole;
      std::int64_t integer;
      if (!number(value, whole, integer) || (positive && !(value > 0))) return false;
      target.push_back(value);
    } while (take(','));
    return take(']');
  }

  // The spelling decides, not the value: 5 is taken, 5.0 and 5e0 are not. The target is set even
  // when the range check fails, which does no harm since the whole read then fails.
  bool whole(std::int64_t low, std::int64_t high, std::int64_t& target) {
    Real value;
    bool whole;
    return number(value, whole, target) && whole && target >= low && target <= high;
  }

  bool flag(bool& target) {
    if (word("true")) {
      target = true;
      return true;
    }
    target = false;
    return word("false");
  }

  // Takes a plain string or an integer; any other id, such as null or 1.5, goes to the library
  // reader. The string holds no escapes, so putting the quotes back gives the same JSON text.
  bool idValue() {
    blank();
    if (at_ != end_ && *at_ == '"') {
      std::string_view value;
      if (!text(value)) return false;
      id_ = '"' + std::string(value) + '"';
      return true;
    }
    Real value;
    bool whole;
    std::int64_t integer;
    if (!number(value, whole, integer) || !whole) return false;
    id_ = std::to_string(integer);
    return true;
  }

  bool startValues() {
    if (!take('{')) return false;
    if (take('}')) return true;
    do {
      Start start;
      bool whole;
      std::int64_t integer;
      // The tests run in the order of the text, each moving at_ on, so they cannot be rearranged.
      // "A": 80 gives given "A", name "a" and value 80.
      if (!text(start.given) || !take(':') || !constantName(start.given, start.name) ||
          !number(start.value, whole, integer) || std::fabs(start.value) > core::kRealMax)
        return false;
      start_.push_back(std::move(start));
    } while (take(','));
    return take('}');
  }

  bool fixedNames() {
    if (!take('[')) return false;
    if (take(']')) return true;
    do {
      std::string_view given;
      std::string name;
      if (!text(given) || !constantName(given, name)) return false;
      fixed_.push_back(std::move(name));
    } while (take(','));
    return take(']');
  }

  bool member() {
    std::string_view name;
    if (!text(name) || !take(':')) return false;
    const unsigned b = bit(name);
    // A name is matched exactly, so "X" is unknown. Unknown and repeated members are only refused
    // here; the library reader then names them in its message.
    if (b == 0 || (seen_ & b) != 0) return false;
    seen_ |= b;
    if (name == "id") return idValue();
    if (name == "function") return text(function_);
    if (name == "variable") {
      std::string_view given;
      return text(given) && constantName(given, variable_);
    }
    if (name == "constants") return startValues();
    if (name == "fixed") return fixedNames();
    if (name == "x") return numbers(given_->x, false);
    if (name == "y") return numbers(given_->y, false);
    if (name == "sigma") return numbers(given_->sigma, true);
    if (name == "relative") return flag(relative_);
    if (name == "absoluteSigma") return flag(absoluteSigma_);
    if (name == "maxIter") return whole(1, 9999999, maxIter_);
    // Whatever name is left ends up here, so a name added to kMembers needs its own branch above,
    // or its value would be read as tolDigit.
    return whole(0, 9, tolDigit_);  // "tolDigit"
  }

  const char* at_;
  const char* end_;
  unsigned seen_ = 0;  // a bit for each of kMembers the line has
  std::string id_;
  std::string_view function_;
  std::string variable_;
  std::vector<Start> start_;
  std::vector<std::string> fixed_;
  // Filled through this pointer, then moved into options, where the rows are const. It is null
  // after a successful read.
  std::shared_ptr<GivenRows> given_ = std::make_shared<GivenRows>();
  bool relative_ = false, absoluteSigma_ = false;
  std::int64_t maxIter_ = 0, tolDigit_ = 0;
};

#ifdef VEXA_HAVE_JSON

using Json = nlohmann::json;

// Reads the members of a line; each check fills `error` and returns false.
class LineReader {
 public:
  // Holds references only: the parsed line, options and error must outlive the reader.
  LineReader(const Json& line, BatchOptions& options, std::string& error)
      : line_(line), options_(options), error_(error) {}

  // Checks in a fixed order and stops at the first failure, so error tells of that one alone.
  // Unlike PlainLine::read it writes options as it goes, so after false they may be partly filled.
  bool run() {
    if (!line_.is_object()) return fail("the line is not a JSON object");
    for (const auto& [key, value] : line_.items())
      if (std::find(kMembers.begin(), kMembers.end(), key) == kMembers.end())
        return fail("unknown member \"" + key + "\"");
    // Any JSON value serves as an id. It is stored before the checks below, so a line they refuse
    // still has its id in options.
    if (line_.contains("id")) options_.idJson = line_.at("id").dump();
    if (!line_.contains("function")) return fail("no \"function\"");
    if (!text("function", options_.function)) return false;
    if (line_.contains("variable") && !name("variable", line_.at("variable"), options_.variable))
      return false;
    return constants() && fixed() && rows() && flag("relative", options_.relative) &&
           flag("absoluteSigma", options_.absoluteSigma) &&
           whole("maxIter", 1, 9999999, options_.maxIter) &&
           whole("tolDigit", 0, 9, options_.tolDigit);
  }

 private:
  bool fail(const std::string& message) {
    error_ = message;
    return false;
  }

  bool text(const char* key, std::string& target) {
    const Json& value = line_.at(key);
    if (!value.is_string()) return fail("\"" + std::string(key) + "\" is not a string");
    target = value.get<std::string>();
    return true;
  }

  // A name as the function uses it, capitals lowered as on the main screen.
  bool name(const char* what, const Json& value, std::string& target) {
    // The type is tested first because get throws on a value that is no string, and run is called
    // outside the try block of readFitLineByLibrary.
    if (value.is_string() && constantName(value.get<std::string>(), target)) return true;
    return fail("\"" + std::string(what) + "\" needs names of up to " +
                std::to_string(fit::kMaxNameLength) +
                " letters and digits, starting with a letter, not " + value.dump());
  }

  // "constants": {"a": 80, "b": 0.2}, the start values.
  bool constants() {
    if (!line_.contains("constants")) return true;
    const Json& list = line_.at("constants");
    if (!list.is_object()) return fail("\"constants\" is not an object of names and start values");
    // The library keeps an object's members sorted by name, so {"b": 1, "a": 2} gives a before b;
    // PlainLine sorts its start values to match.
    for (const auto& [key, value] : list.items()) {
      std::string constant;
      if (!name("constants", key, constant)) return false;
      if (!value.is_number() || std::fabs(value.get<double>()) > core::kRealMax)
        return fail("\"constants\" needs a number from -1.7e38 to 1.7e38 for " + constant +
                    ", not " + value.dump());
      options_.startValues.emplace_back(constant, value.get<double>());
    }
    return true;
  }

  // "fixed": ["c"], the constants held at their start values.
  bool fixed() {
    if (!line_.contains("fixed")) return true;
    const Json& list = line_.at("fixed");
    if (!list.is_array()) return fail("\"fixed\" is not an array of names");
    for (const Json& value : list) {
      std::string constant;
      if (!name("fixed", value, constant)) return false;
      options_.fixed.push_back(constant);
    }
    return true;
  }

  // The finite numbers of an array; sigmas above 0.
  bool numbers(const char* key, std::vector<Real>& target, bool positive) {
    const Json& list = line_.at(key);
    if (!list.is_array()) return fail("\"" + std::string(key) + "\" is not an array of numbers");
    target.reserve(list.size());
    for (const Json& value : list) {
      const bool number = value.is_number() && std::isfinite(value.get<double>());
      // Each number before this one was stored, so target's size is the index of the bad one: for
      // [1, 2, "a"] the message says index 2. Writing !(value > 0) refuses 0 as well as negatives.
      if (!number || (positive && !(value.get<double>() > 0)))
        return fail("\"" + std::string(key) + "\" holds " + value.dump() + " at index " +
                    std::to_string(target.size()) +
                    (positive ? ", not a number above 0" : ", not a finite number"));
      target.push_back(value.get<double>());
    }
    return true;
  }

  bool rows() {
    for (const char* key : {"x", "y"})
      if (!line_.contains(key)) return fail("no \"" + std::string(key) + "\"");
    auto given = std::make_shared<GivenRows>();
    if (!numbers("x", given->x, false) || !numbers("y", given->y, false)) return false;
    if (line_.contains("sigma") && !numbers("sigma", given->sigma, true)) return false;
    if (given->x.empty()) return fail("no rows: \"x\" is empty");
    if (given->y.size() != given->x.size())
      return fail("\"x\" has " + std::to_string(given->x.size()) + " numbers, \"y\" " +
                  std::to_string(given->y.size()));
    // Tested by the member's presence, not by the vector being empty: a line without sigma is
    // fine, one with an empty sigma array is not.
    if (line_.contains("sigma") && given->sigma.size() != given->x.size())
      return fail("\"x\" has " + std::to_string(given->x.size()) + " numbers, \"sigma\" " +
                  std::to_string(given->sigma.size()));
    if (given->x.size() > static_cast<std::size_t>(files::kMaxColumnRows))
      return fail("more rows than a fit takes");
    options_.rows = std::move(given);
    return true;
  }

  bool flag(const char* key, bool& target) {
    if (!line_.contains(key)) return true;
    if (!line_.at(key).is_boolean())
      return fail("\"" + std::string(key) + "\" is not true or false");
    target = line_.at(key).get<bool>();
    return true;
  }

  template <typename Whole>
  bool whole(const char* key, int low, int high, std::optional<Whole>& target) {
    if (!line_.contains(key)) return true;
    const Json& value = line_.at(key);
    // An integer too large for 64 signed bits but not for unsigned ones turns negative in get,
    // 18446744073709551615 into -1, and falls below low, which is 0 or 1 here. A larger one is
    // held as a double and fails the first test.
    if (!value.is_number_integer() || value.get<std::int64_t>() < low ||
        value.get<std::int64_t>() > high)
      return fail("\"" + std::string(key) + "\" needs a whole number from " + std::to_string(low) +
                  " to " + std::to_string(high) + ", not " + value.dump());
    target = static_cast<Whole>(value.get<std::int64_t>());
    return true;
  }

  const Json& line_;
  BatchOptions& options_;
  std::string& error_;
};

#endif

}  // namespace

bool readPlainFitLine(std::string_view text, BatchOptions& options) {
  return PlainLine(text).read(options);
}

int readFitLineByLibrary(const std::string& text, BatchOptions& options, std::string& error) {
#ifdef VEXA_HAVE_JSON
  // A member given twice in one object would leave only its last value: refused, by name.
  std::vector<std::vector<std::string>> objects;  // the names of each object open so far
  std::string twice;
  // The parser calls this as it goes, and the stack keeps the names of each open object apart: "x"
  // as a member and "x" inside "constants" are no repeat. A key comes only inside an object, so
  // back() has an entry.
  const Json::parser_callback_t names = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) objects.emplace_back();
    if (event == Json::parse_event_t::object_end) objects.pop_back();
    if (event == Json::parse_event_t::key && twice.empty()) {
      std::vector<std::string>& seen = objects.back();
      const std::string& name = parsed.get_ref<const std::string&>();
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) twice = name;
      seen.push_back(name);
    }
    // False would drop the value from the parsed line.
    return true;
  };
  Json line;
  try {
    line = Json::parse(text, names);
  } catch (const Json::parse_error& e) {
    error = "not JSON (at byte " + std::to_string(e.byte) + ")";
    return exit_code::kUnreadable;
  } catch (const Json::out_of_range&) {
    error = "a number beyond the range of doubles";
    return exit_code::kUnreadable;
  } catch (const Json::exception&) {
    error = "not JSON";
    return exit_code::kUnreadable;
  }
  // Looked at only after the parse has succeeded, so a syntax error anywhere in the line is
  // reported before a repeated name.
  if (!twice.empty()) {
    error = "\"" + twice + "\" is given twice";
    return exit_code::kUnreadable;
  }
  return LineReader(line, options, error).run() ? exit_code::kOk : exit_code::kUnreadable;
#else
  (void)text;
  (void)options;
  error = "JSON is not in this build of vexa";
  return exit_code::kUsage;
#endif
}

int readFitLine(const std::string& text, BatchOptions& options, std::string& error) {
#ifdef VEXA_HAVE_JSON
  // A refusal here is no error yet: options are untouched and the library reader decides, giving
  // the message if the line is wrong. In a build without JSON this step is left out as well, so
  // plain lines are refused like the others.
  if (readPlainFitLine(text, options)) return exit_code::kOk;
#endif
  return readFitLineByLibrary(text, options, error);
}

}  // namespace vexa::batch
