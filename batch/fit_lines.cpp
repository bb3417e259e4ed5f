// --fit-lines: a job for each line, each read into the options of a fit whose rows are the
// line's own, then run as --fit runs.
#include "batch/fit_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <istream>
#include <memory>
#include <string_view>

#include "batch/batch_json.h"
#include "batch/batch_many.h"
#include "batch/batch_messages.h"
#include "batch/ordered_jobs.h"
#include "core/real.h"
#include "core/text.h"
#include "files/column_data.h"
#include "fit/problem.h"
#include "platform/processors.h"
#include "platform/standard_streams.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace vexa::batch {

namespace {

#ifdef VEXA_HAVE_JSON

using Json = nlohmann::json;

// The members a line may have.
constexpr std::string_view kMembers[] = {
    "id", "function", "variable", "constants",     "fixed",   "x",
    "y",  "sigma",    "relative", "absoluteSigma", "maxIter", "tolDigit"};

// Reads the members of a line; each check fills `error` and returns false.
class LineReader {
 public:
  LineReader(const Json& line, BatchOptions& options, std::string& error)
      : line_(line), options_(options), error_(error) {}

  bool run() {
    if (!line_.is_object()) return fail("the line is not a JSON object");
    for (const auto& [key, value] : line_.items())
      if (std::find(std::begin(kMembers), std::end(kMembers), key) == std::end(kMembers))
        return fail("unknown member \"" + key + "\"");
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
    if (value.is_string()) {
      target = core::lowerCase(value.get<std::string>());
      if (fit::isVariableName(target) && target.size() <= fit::kMaxNameLength) return true;
    }
    return fail("\"" + std::string(what) + "\" needs names of up to " +
                std::to_string(fit::kMaxNameLength) +
                " letters and digits, starting with a letter, not " + value.dump());
  }

  // "constants": {"a": 80, "b": 0.2}, the start values.
  bool constants() {
    if (!line_.contains("constants")) return true;
    const Json& list = line_.at("constants");
    if (!list.is_object()) return fail("\"constants\" is not an object of names and start values");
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

JobOutcome fitOneLine(const std::string& text, std::int64_t number, const BatchOptions& defaults,
                      const BatchStreams& streams) {
  JobOutcome outcome;
  BatchOptions options = defaults;
  options.action = BatchAction::Fit;
  options.json = true;
  options.line = number;
  options.jobs = 1;  // the lines are what runs at once
  options.file = "line " + std::to_string(number);
  std::string error;
  if (const int code = readFitLine(text, options, error)) {
    outcome.code = code;
    outcome.err = "vexa: " + options.file + ": " + error + "\n";
    outcome.out = problemErrorJson(jsonName(options), code, error);
    return outcome;
  }
  return runJob(options, streams);
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

int readFitLine(const std::string& text, BatchOptions& options, std::string& error) {
#ifdef VEXA_HAVE_JSON
  Json line;
  try {
    line = Json::parse(text);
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
  return LineReader(line, options, error).run() ? exit_code::kOk : exit_code::kUnreadable;
#else
  (void)text;
  (void)options;
  error = "JSON is not in this build of vexa";
  return exit_code::kUsage;
#endif
}

int fitLines(const BatchOptions& options, const BatchStreams& streams) {
  RunEnd end;
  OrderedJobs run(
      options.jobs.value_or(platform::usableProcessors()),
      [&](std::vector<JobOutcome>& outcomes) { return writeOutcomes(streams, outcomes, end); });
  platform::StandardInput input;
  std::istream in(&input);
  std::string text;
  std::int64_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (blank(text)) continue;
    if (!run.add([&options, &streams, text = std::move(text), number] {
          return fitOneLine(text, number, options, streams);
        }))
      break;
    text = {};
  }
  const bool unread = in.bad();
  run.finish();
  if (unread) {
    complain(streams, "standard input", "cannot be read to its end: " + errorText());
    end.highest = std::max(end.highest, exit_code::kUnreadable);
  }
  return end.code();
}

}  // namespace vexa::batch
