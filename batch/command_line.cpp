// Reading the command line of a run without the screen, and its help text.
#include "batch/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/real.h"
#include "core/real_format.h"
#include "core/text.h"
#include "files/column_data.h"
#include "fit/problem.h"
#include "platform/keys.h"
#include "platform/vector_writer.h"

namespace vexa::batch {

namespace {

// The actions an option may go with, as bits.
constexpr unsigned kSolve = 1u << static_cast<int>(BatchAction::Solve);
constexpr unsigned kTable = 1u << static_cast<int>(BatchAction::Table);
constexpr unsigned kGraph = 1u << static_cast<int>(BatchAction::Graph);
constexpr unsigned kFit = 1u << static_cast<int>(BatchAction::Fit);
constexpr unsigned kFitLines = 1u << static_cast<int>(BatchAction::FitLines);
// The actions after which --graph and --print draw the graph of the result.
constexpr unsigned kDrawsAfter = kSolve | kFit;

// Each value names one row of kOptions, and apply() and missingValue() switch on it. No table is
// indexed by it, so unlike the order of the first rows of kOptions, its order is free.
enum class Id : std::uint8_t {
  Solve,
  Table,
  Graph,
  Help,
  Version,
  Fit,
  FitLines,
  XColumn,
  YColumn,
  SigmaColumn,
  Variable,
  Set,
  Fix,
  Relative,
  AbsoluteSigma,
  MaxIter,
  TolDigit,
  Decimals,
  Format,
  Start,
  Target,
  Range,
  FitType,
  Save,
  Json,
  Refine,
  Display,
  Print,
  Background,
  Jobs,
};

// A row drives the whole treatment of an option: findOption matches the names, takeOption collects
// as many words as values says, apply() stores them, and run() holds actions against the action
// chosen.
struct OptionSpec {
  std::string_view name;
  Id id;
  int values;                                       // the words that follow it
  // A row with 0 is not put into given_, so run() does not test it against the action. --graph has
  // 0 as well, though it may follow --solve or --fit; takeGraph makes the test for it.
  unsigned actions;                                 // the actions it goes with (0: it is an action)
  std::array<std::string_view, 2> shortNames = {};  // single-dash spellings, as whole words
};

// The first seven rows must stay in the order of BatchAction, because actionName indexes the table
// with the action. The length must equal the number of rows: a spare row would have an empty name,
// and findOption would match it to an empty word. A new option needs an Id, a row here, a case in
// apply() and its lines in usageText.
constexpr std::array<OptionSpec, 30> kOptions = {{
    {"--solve", Id::Solve, 1, 0},
    {"--table", Id::Table, 4, 0},
    {"--graph", Id::Graph, 1, 0},
    {"--help", Id::Help, 0, 0, {"-h"}},
    {"--version", Id::Version, 0, 0, {"-V", "-v"}},
    {"--fit", Id::Fit, 2, 0},
    {"--fit-lines", Id::FitLines, 0, 0},
    {"--x", Id::XColumn, 1, kFit},
    {"--y", Id::YColumn, 1, kFit},
    {"--sigma", Id::SigmaColumn, 1, kFit},
    {"--var", Id::Variable, 1, kFit | kFitLines},
    {"--set", Id::Set, 1, kFit},
    {"--fix", Id::Fix, 1, kFit},
    {"--relative", Id::Relative, 0, kFit | kFitLines},
    {"--absolute-sigma", Id::AbsoluteSigma, 0, kFit | kFitLines},
    {"--max-iter", Id::MaxIter, 1, kSolve | kFit | kFitLines},
    {"--tol-digit", Id::TolDigit, 1, kSolve | kFit | kFitLines},
    {"--decimals", Id::Decimals, 1, kSolve | kTable | kFit},
    {"--format", Id::Format, 1, kSolve | kTable | kFit},
    {"--start", Id::Start, 1, kSolve},
    {"--target", Id::Target, 1, kSolve},
    {"--range", Id::Range, 2, kSolve},
    {"--fit-type", Id::FitType, 1, kSolve},
    {"--save", Id::Save, 1, kSolve | kFit},
    {"--json", Id::Json, 0, kSolve | kFit | kFitLines},
    {"--refine", Id::Refine, 0, kSolve | kFit},
    {"--display", Id::Display, 1, kGraph | kDrawsAfter},
    {"--print", Id::Print, 1, kGraph | kDrawsAfter},
    {"--background", Id::Background, 1, kGraph | kDrawsAfter},
    {"--jobs", Id::Jobs, 1, kSolve | kFit | kFitLines},
}};

// The display names VEXA_DISPLAY knows, in lower case.
constexpr std::array<std::string_view, 7> kDisplays = {"vga",  "ega", "cga",   "mcga",
                                                       "herc", "att", "pc3270"};
// The words of --format, in the order of core::RealKind, and of --background.
constexpr std::array<std::string_view, 3> kFormats = {"natural", "scientific", "auto"};
// background() compares with both places by index and takes the second as the screen's black, so
// the order matters.
constexpr std::array<std::string_view, 2> kBackgrounds = {"white", "black"};

// Ends the message of an option vexa does not have, in place of the usual second line.
constexpr std::string_view kSeeHelp = " (see vexa --help)";

// The test is for the prefix alone. "-" for standard input and a negative number such as "-5" are
// therefore not option words and can stand as values.
bool isLongOptionWord(std::string_view word) { return word.rfind("--", 0) == 0; }

// The long name is compared up to the first '=', so "--max-iter=50" finds --max-iter, while a
// short name must be the whole word and "-h=1" finds nothing. Capitals are not matched. The result
// points into kOptions, so it stays valid for the whole run; it is null for an unknown word.
const OptionSpec* findOption(std::string_view word) {
  const std::string_view name = word.substr(0, word.find('='));
  for (const OptionSpec& entry : kOptions) {
    if (entry.name == name) return &entry;
    for (std::string_view shortName : entry.shortNames)
      if (!shortName.empty() && shortName == word) return &entry;
  }
  return nullptr;
}

// The edits (a character typed, left out, changed, or two swapped) that make a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] holds the edits that turn the first i characters of a into the first j of b. Each cell
  // needs only cells above it or to its left, which the loops have filled by then.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty text, every character has to be left out (this column) or typed (the row
  // below).
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The three ways to reach this cell are to drop a character of a, to add one of b, or to
      // pair the last two, which is free when they are equal.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbours in the wrong order count as one edit instead of two changes: "--sovle" is 1
      // away from "--solve". The test for i and j above 1 keeps the indexes from running below
      // zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The option a mistyped word most likely meant: the one nearest to it (a cut-short name counts
// as one edit) when it is near enough and no other is as near; empty otherwise.
std::string_view closestOption(std::string_view word) {
  // findOption is strict about capitals, so "--SOLVE" arrives here as unknown; in lower case its
  // distance to --solve is 0 and it is suggested.
  const std::string name = core::lowerCase(std::string(word.substr(0, word.find('='))));
  // The subtraction is unsigned, so the word must begin with "--". takeOption makes sure of that
  // before it calls unknownOption.
  const std::size_t typed = name.size() - 2;  // the letters after "--"
  // A short name allows one edit only, since with two edits a word of three letters would resemble
  // many options.
  const std::size_t limit = typed <= 3 ? 1 : 2;
  std::string_view best;
  // Starting one above the limit lets the plain '<' below refuse whatever is too far away. A tie
  // noted at that first distance does no harm: best is still empty, and a nearer option clears the
  // tie.
  std::size_t bestDistance = limit + 1;
  bool tie = false;
  for (const OptionSpec& entry : kOptions) {
    std::size_t distance = editDistance(name, entry.name);
    // A name cut short would otherwise be too far off: "--decim" lacks three letters of
    // --decimals, which is 3 edits, but counts as 1. At least three letters are asked for, as
    // fewer begin too many names.
    if (typed >= 3 && entry.name.rfind(name, 0) == 0) distance = std::min<std::size_t>(distance, 1);
    if (distance < bestDistance) {
      best = entry.name;
      bestDistance = distance;
      tie = false;
    } else if (distance == bestDistance) {
      // An equally near option makes the guess ambiguous. "--fit-" is 1 from --fit and, as a
      // cut-short name, 1 from both --fit-lines and --fit-type, so nothing is suggested.
      tie = true;
    }
  }
  return tie ? std::string_view{} : best;
}

// "unknown option '--solv' (see vexa --help)", and on a second line the option meant.
std::string unknownOption(std::string_view word) {
  // kSeeHelp has to end the first line, because usageErrorText looks for it there to decide
  // whether to add its own hint. The line break before the suggestion becomes a second "vexa: "
  // line there.
  std::string message = "unknown option '" + std::string(word) + "'" + std::string(kSeeHelp);
  const std::string_view meant = closestOption(word);
  if (!meant.empty()) message += "\ndid you mean " + std::string(meant) + "?";
  return message;
}

// Parsing has two stages. takeOption goes through the words once and stores values as they come;
// run() then makes the checks that depend on several options, so the options may stand in any
// order. The first failure ends the parse with its message in error_, and options_ may then be
// partly filled.
class Parser {
 public:
  Parser(const std::vector<std::string>& args, BatchOptions& options, std::string& error)
      : args_(args), options_(options), error_(error) {}

  bool run() {
    // Nothing from an earlier parse into the same object is kept.
    options_ = BatchOptions{};
    // The loop has no step of its own: takeOption moves i past the option and its values, or past
    // a single plain word.
    for (std::size_t i = 0; i < args_.size();) {
      if (!takeOption(i)) return false;
    }
    // takeOption put only the later files into files, as the first is the value of --solve itself.
    // With it in front, "--solve a.fit b.fit" gives files {a.fit, b.fit} and file a.fit. For the
    // other actions files stays empty.
    if (haveAction_ && options_.action == BatchAction::Solve)
      options_.files.insert(options_.files.begin(), options_.file);
    // Reported after the options, so that an option mistyped anywhere is what the user hears.
    if (!unexpected_.empty()) return fail("unexpected argument '" + unexpected_ + "'");
    // This must come before the test for a missing action, since --graph may itself turn out to be
    // the action, and after all words are read, since --solve or --fit may follow it.
    if (graphGiven_ && !takeGraph()) return false;
    if (!haveAction_)
      return fail("give one of --solve, --fit, --fit-lines, --table, --graph, --help or --version");
    // The action is known only now, so "--refine --solve a.fit" passes just as the other order
    // does, while --refine with --table is refused here.
    for (const OptionSpec* entry : given_) {
      const unsigned bit = 1u << static_cast<int>(options_.action);
      if ((entry->actions & bit) == 0)
        return fail(std::string(entry->name) + " does not go with " +
                    std::string(actionName(options_.action)));
    }
    if (options_.action == BatchAction::Graph && options_.picturePath.empty() &&
        options_.printPath.empty())
      return fail(
          "--graph needs a picture file to write (OUT.png, OUT.svg or OUT.pdf), or --print and a "
          "printer file");
    // A plain --graph run has an output by this point, so this catches --display beside --solve or
    // --fit with nothing to draw.
    if (!options_.display.empty() && options_.picturePath.empty() && options_.printPath.empty())
      return fail("--display needs --graph OUT.png or --print OUT.prn");
    // The flag is needed because screenBackground is false both for "white" and when the option is
    // absent.
    if (backgroundGiven_ && !platform::vectorFormatOf(options_.picturePath))
      return fail("--background is for SVG and PDF graphs (--graph OUT.svg or OUT.pdf)");
    // Only --fit is held to this: --fit-lines takes --absolute-sigma too, but --sigma does not go
    // with it.
    if (options_.absoluteSigma && options_.sigmaColumn.empty() &&
        options_.action == BatchAction::Fit)
      return fail("--absolute-sigma needs --sigma, the column of standard deviations it takes");
    // Several files would each write to the same output path, one result over the other. Only
    // --solve can reach a size above 1, as no other action fills files.
    if (options_.files.size() > 1) {
      for (const auto& [option, value] : {std::pair{"--save", &options_.savePath},
                                          {"--graph", &options_.picturePath},
                                          {"--print", &options_.printPath}})
        if (!value->empty())
          return fail(std::string(option) + " writes the result of one problem, and --solve has " +
                      std::to_string(options_.files.size()) + " files");
    }
    return true;
  }

 private:
  // The action options lead the option table, in the order of BatchAction.
  static std::string_view actionName(BatchAction action) {
    return kOptions[static_cast<std::size_t>(action)].name;
  }

  // Returns false so that a caller can set the message and leave in one statement.
  bool fail(const std::string& message) {
    error_ = message;
    return false;
  }

  // --graph alone draws the problem of its file (the PNG file a word of its own after it);
  // with --solve or --fit its value is the PNG file of the result's graph.
  bool takeGraph() {
    // Without another action, the value of --graph is the problem to draw and the later plain word
    // is the picture. The picture may be empty here; run() then asks for --print.
    if (!haveAction_) {
      haveAction_ = true;
      options_.action = BatchAction::Graph;
      options_.file = graphWord_;
      options_.picturePath = graphPicture_;
      return true;
    }
    const unsigned bit = 1u << static_cast<int>(options_.action);
    if ((kDrawsAfter & bit) == 0)
      return fail("--graph does not go with " + std::string(actionName(options_.action)));
    // Beside --solve or --fit, --graph has just its one value, the picture. A second plain word
    // was kept in graphPicture_ when no --solve had come before it, as in "--graph p.png b.fit
    // --solve a.fit", and is refused now.
    if (!graphPicture_.empty()) return fail("unexpected argument '" + graphPicture_ + "'");
    return path(*findOption("--graph"), graphWord_, options_.picturePath);
  }

  // Reads the option at args_[i] and its values; i moves past them.
  bool takeOption(std::size_t& i) {
    const std::string& word = args_[i];
    const OptionSpec* entry = findOption(word);
    if (entry == nullptr) {
      // A mistyped long option ends the parse at once. Other unknown words are only sorted by what
      // has been read so far, and run() decides later whether they were expected.
      if (isLongOptionWord(word)) return fail(unknownOption(word));
      // --solve takes every word of its own after it as one more data file.
      if (haveAction_ && options_.action == BatchAction::Solve) options_.files.push_back(word);
      // The graph's PNG file: the one word of its own that --graph takes, anywhere after it.
      else if (graphGiven_ && graphPicture_.empty())
        graphPicture_ = word;
      else if (unexpected_.empty())
        unexpected_ = word;
      ++i;
      return true;
    }
    std::vector<std::string> values;
    const std::size_t equals = word.find('=');
    // Only the first '=' separates, so "--set=a=80" gives the value "a=80". An option with no
    // value or with several cannot be written this way: "--range=0" is refused. An empty value, as
    // in "--save=", is passed on, and the reader of that value turns it down.
    if (equals != std::string::npos) {
      if (entry->values != 1) return fail(std::string(entry->name) + " takes no '=' value");
      values.push_back(word.substr(equals + 1));
      ++i;
    } else {
      ++i;
      // k counts the values and i walks along the words, so after the loop i stands on the word
      // behind the last value. "--range -5 5" works because "-5" is not a long option word.
      for (int k = 0; k < entry->values; ++k, ++i) {
        // `--solve --refine a.fit` leaves out the file: one of our options is never a value
        // (a file of that name is still ./--refine).
        if (i >= args_.size() || (isLongOptionWord(args_[i]) && findOption(args_[i]) != nullptr))
          return fail(missingValue(*entry));
        values.push_back(args_[i]);
      }
    }
    return apply(*entry, values);
  }

  static std::string missingValue(const OptionSpec& entry) {
    switch (entry.id) {
      case Id::Table: return "--table needs a data file, FROM, TO and STEPS";
      case Id::Fit: return "--fit needs a function and a data file (- for standard input)";
      case Id::Range: return "--range needs MIN and MAX";
      default: return std::string(entry.name) + " needs a value";
    }
  }

  // --help and --version count as actions too, so they cannot be joined to another one. --graph
  // does not come through here, because it may accompany --solve or --fit; takeGraph sets that
  // action at the end.
  bool setAction(BatchAction action, const std::string& file) {
    if (haveAction_)
      return fail("give only one of --solve, --fit, --fit-lines, --table, --help, --version");
    haveAction_ = true;
    options_.action = action;
    options_.file = file;
    return true;
  }

  // A number as a number field reads it ("2.5e-3", ".5", "-.5").
  bool number(const OptionSpec& entry, const std::string& text, Real& value) {
    // A position of 0 is taken to mean that the text was read. The empty text is tested apart from
    // it, so that "--start=" is refused whatever the position says.
    int errorPosition = 0;
    core::textToReal(text, value, errorPosition);
    if (errorPosition == 0 && !text.empty()) return true;
    // A number beyond the reals the program keeps is a number all the same: say what fits.
    double wide = 0;
    // This second reading only chooses the message. "1e50" fits a double but lies above the limit,
    // and "1e400" overflows even a double; both are told the range, while "12abc" is not read to
    // its end and is called no number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
    // from_chars also accepts "inf" and "nan"; the search for a digit keeps those among the words
    // that are no numbers.
    if (end == text.data() + text.size() && text.find_first_of("0123456789") != std::string::npos &&
        (error == std::errc::result_out_of_range || std::fabs(wide) > core::kRealMax))
      return fail(std::string(entry.name) + " needs a number from -1.7e38 to 1.7e38, not '" + text +
                  "'");
    return fail(std::string(entry.name) + " needs a number, not '" + text + "'");
  }
  // The optional is filled only after a good reading and stays empty when the option is absent.
  // That lets applySearchForm tell a given target or range end of 0 from none, and keep the
  // problem's own value.
  bool number(const OptionSpec& entry, const std::string& text, std::optional<Real>& value) {
    Real r = 0;
    if (!number(entry, text, r)) return false;
    value = r;
    return true;
  }

  // A whole number low..high.
  bool whole(const OptionSpec& entry, const std::string& text, int low, int high,
             std::optional<int>& value) {
    std::int32_t v = 0;
    int errorPosition = 0;
    core::textToInt(text, v, errorPosition);
    // Both bounds are allowed values: --decimals takes 0 and 9 and refuses 10.
    if (errorPosition != 0 || text.empty() || v < low || v > high)
      return fail(std::string(entry.name) + " needs a whole number from " + std::to_string(low) +
                  " to " + std::to_string(high) + ", not '" + text + "'");
    value = v;
    return true;
  }

  // Stores the values of one option; takeOption has made sure that v holds as many as the row asks
  // for. When an option is repeated, the later value replaces the earlier one, except that --set
  // and --fix add to their lists and --graph and the actions are refused the second time.
  bool apply(const OptionSpec& entry, const std::vector<std::string>& v) {
    if (entry.actions != 0) given_.push_back(&entry);
    switch (entry.id) {
      case Id::Solve: return setAction(BatchAction::Solve, v[0]);
      case Id::Fit: options_.function = v[0]; return setAction(BatchAction::Fit, v[1]);
      // The lines of this action are answered in JSON, so the flag is set without --json being
      // typed.
      case Id::FitLines: options_.json = true; return setAction(BatchAction::FitLines, {});
      case Id::Graph:
        // What the word means depends on whether --solve or --fit appears anywhere on the line, so
        // it is only kept here and takeGraph uses it after the last word.
        if (graphGiven_) return fail("give --graph only once");
        graphGiven_ = true;
        graphWord_ = v[0];
        return true;
      case Id::XColumn: return column(entry, v[0], options_.xColumn);
      case Id::YColumn: return column(entry, v[0], options_.yColumn);
      case Id::SigmaColumn: return column(entry, v[0], options_.sigmaColumn);
      case Id::Variable: return name(entry, v[0], options_.variable);
      case Id::Set: return startValues(entry, v[0]);
      case Id::Fix: return fixedConstants(entry, v[0]);
      case Id::Relative: options_.relative = true; return true;
      case Id::AbsoluteSigma: options_.absoluteSigma = true; return true;
      case Id::Help: return setAction(BatchAction::Help, {});
      case Id::Version: return setAction(BatchAction::Version, {});
      case Id::Table:
        // The action is set first and the numbers are read from left to right, stopping at the
        // first bad one, so the message is about the leftmost fault.
        if (!setAction(BatchAction::Table, v[0])) return false;
        return number(entry, v[1], options_.tableFrom) && number(entry, v[2], options_.tableTo) &&
               number(entry, v[3], options_.tableSteps);
      case Id::MaxIter: return whole(entry, v[0], 1, 9999999, options_.maxIter);
      case Id::TolDigit: return whole(entry, v[0], 0, 9, options_.tolDigit);
      case Id::Decimals: return whole(entry, v[0], 0, 9, options_.decimals);
      case Id::FitType: return whole(entry, v[0], 0, 4, options_.fitType);
      case Id::Format: return format(v[0]);
      case Id::Start: return number(entry, v[0], options_.start);
      case Id::Target: return number(entry, v[0], options_.target);
      case Id::Range: {
        Real low = 0, high = 0;
        // Both ends are read before either is stored, so a range is never half set. MIN above MAX
        // is not refused here; applySearchForm has fit::orderSearchRange deal with the order once
        // the ends are in the problem.
        if (!number(entry, v[0], low) || !number(entry, v[1], high)) return false;
        options_.rangeMin = low;
        options_.rangeMax = high;
        return true;
      }
      case Id::Save: return path(entry, v[0], options_.savePath);
      case Id::Print: return path(entry, v[0], options_.printPath);
      case Id::Json: options_.json = true; return true;
      case Id::Refine: options_.refine = true; return true;
      case Id::Jobs: return whole(entry, v[0], 1, kMaxJobs, options_.jobs);
      case Id::Display: return display(v[0]);
      case Id::Background: return background(v[0]);
    }
    // Each Id returns from its own case above. Leaving out a default lets a compiler warn when a
    // new Id has no case.
    return false;
  }

  // A column: its number from 1, or the name a header line gives it.
  bool column(const OptionSpec& entry, const std::string& text, std::string& target) {
    // Columns count from 1, so a number made of zeros alone, "0" or "00", is refused. Whether the
    // data has such a column is not looked at here.
    if (text.empty() || (files::isColumnNumber(text) && text.find_first_not_of('0') == text.npos))
      return fail(std::string(entry.name) +
                  " needs a column number from 1 or a column name, not '" + text + "'");
    target = text;
    return true;
  }

  // A name as the function uses it: capitals are lowered as on the main screen.
  bool name(const OptionSpec& entry, const std::string& text, std::string& target) {
    // The target is overwritten before the test, which does no harm because a failure ends the
    // parse.
    target = core::lowerCase(text);
    if (fit::isVariableName(target) && target.size() <= fit::kMaxNameLength) return true;
    return fail(std::string(entry.name) + " needs a name of up to " +
                std::to_string(fit::kMaxNameLength) +
                " letters and digits, starting with a letter, not '" + text + "'");
  }

  // text without the blanks and tabs around it ("a=1, b=2" is typed as often as "a=1,b=2").
  static std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A text of blanks alone has no first character to keep, and substr would throw on that
    // position.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  }

  // The words of a list separated by commas.
  static std::vector<std::string> commaList(const std::string& text) {
    // The list has one word more than the text has commas, and empty words are kept for the caller
    // to judge. "a=1," gives "a=1" and "", and --set then refuses the second for its missing '='.
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      // Behind the last comma, comma is npos and the length becomes huge; substr cuts it down to
      // the end of the text.
      words.push_back(trimmed(text.substr(start, comma - start)));
      if (comma == std::string::npos) return words;
      start = comma + 1;
    }
  }

  // --set a=80,b=0.2: start values; a constant set again takes the later value.
  bool startValues(const OptionSpec& entry, const std::string& text) {
    for (const std::string& pair : commaList(text)) {
      const std::size_t equals = pair.find('=');
      if (equals == std::string::npos)
        return fail("--set needs NAME=VALUE, pairs separated by commas, not '" + pair + "'");
      std::string constant;
      Real value = 0;
      if (!name(entry, trimmed(pair.substr(0, equals)), constant)) return false;
      // The conversion is made here instead of through number(), so that the message can name the
      // constant whose value is wrong.
      const std::string number = trimmed(pair.substr(equals + 1));
      int errorPosition = 0;
      core::textToReal(number, value, errorPosition);
      if (errorPosition != 0 || number.empty())
        return fail("--set needs a number for " + constant + ", not '" + number + "'");
      // Pairs are appended in the order typed, repeated names included: "a=1,a=2" leaves both. The
      // order must be kept, since the later one is to win.
      options_.startValues.emplace_back(constant, value);
    }
    return true;
  }

  // --fix c,d: constants held at their values.
  bool fixedConstants(const OptionSpec& entry, const std::string& text) {
    for (const std::string& word : commaList(text)) {
      std::string constant;
      if (!name(entry, word, constant)) return false;
      options_.fixed.push_back(constant);
    }
    return true;
  }

  // Only an empty name is refused. The file is neither opened nor tested here, so a path that
  // cannot be written shows up when the run writes it.
  bool path(const OptionSpec& entry, const std::string& text, std::string& target) {
    if (text.empty()) return fail(std::string(entry.name) + " needs a file name");
    target = text;
    return true;
  }

  bool format(const std::string& text) {
    const std::string word = core::lowerCase(text);
    for (std::size_t k = 0; k < kFormats.size(); ++k) {
      if (word == kFormats[k]) {
        // The place in kFormats becomes the enum's value, "scientific" being 1, so the two must
        // keep the same order.
        options_.format = static_cast<core::RealKind>(k);
        return true;
      }
    }
    return fail("--format needs natural, scientific or auto, not '" + text + "'");
  }

  bool display(const std::string& text) {
    const std::string word = core::lowerCase(text);
    for (std::string_view name : kDisplays) {
      if (word == name) {
        options_.display = word;
        return true;
      }
    }
    // The message spells out the names that kDisplays holds, and so does usageText; a new display
    // has to be added in all three places.
    return fail("--display needs vga, ega, cga, mcga, herc, att or pc3270, not '" + text + "'");
  }

  // --background white (the paper's colours, the default) or black (the screen's).
  bool background(const std::string& text) {
    const std::string word = core::lowerCase(text);
    if (word != kBackgrounds[0] && word != kBackgrounds[1])
      return fail("--background needs white or black, not '" + text + "'");
    backgroundGiven_ = true;
    options_.screenBackground = word == kBackgrounds[1];
    return true;
  }

  // The three references belong to the caller and must outlive the parser, which
  // parseBatchCommandLine uses only for a single run().
  const std::vector<std::string>& args_;
  BatchOptions& options_;
  std::string& error_;
  bool haveAction_ = false;
  // The options that are not actions, in the order typed, kept until the action is known. The
  // pointers lead into kOptions and cannot dangle.
  std::vector<const OptionSpec*> given_;
  std::string unexpected_;  // the first word that is neither an option nor one of its values
  bool graphGiven_ = false;
  std::string graphWord_;     // the value of --graph
  std::string graphPicture_;  // the first word of its own after --graph
  bool backgroundGiven_ = false;
};

}  // namespace

// A short name counts only as the first word, while a word beginning with "--" counts anywhere,
// known or not. So a mistyped "--slove" still leads to the parser and its message rather than to
// the screen. "/M" alone, or no words at all, gives false.
bool isBatchCommandLine(const std::vector<std::string>& args) {
  if (!args.empty() && findOption(args[0]) != nullptr) return true;
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& word) { return isLongOptionWord(word); });
}

// On false, error holds the message, possibly with two lines, ready for usageErrorText, and
// options should not be used, as it may be partly filled.
bool parseBatchCommandLine(const std::vector<std::string>& args, BatchOptions& options,
                           std::string& error) {
  return Parser(args, options, error).run();
}

std::string usageErrorText(const std::string& error) {
  std::string text;
  std::size_t start = 0;
  // One turn is made for each line of the error. With '<=' even an empty error gives one line.
  while (start <= error.size()) {
    // On the last line find gives npos, which min turns into the size; start then becomes size + 1
    // and ends the loop.
    const std::size_t end = std::min(error.find('\n', start), error.size());
    text += "vexa: " + error.substr(start, end - start) + "\n";
    start = end + 1;
  }
  const std::string firstLine = error.substr(0, error.find('\n'));
  // Only the first line is tested, because the message of an unknown option may carry its
  // suggestion on a second line. When the first line already points to --help, the hint is not
  // given twice.
  if (!firstLine.ends_with(kSeeHelp)) text += "Try 'vexa --help' for the options.\n";
  return text;
}

std::string usageText() {
  // The text repeats limits that are set elsewhere: the ranges in apply(), the words of kFormats,
  // kDisplays and kBackgrounds, the exit codes, and the 30 seconds of kOutputWaitSeconds. Nothing
  // ties them together, so a change to one has to be made here by hand. In this raw string, line
  // breaks and quotes stand as typed, and a closing parenthesis directly followed by a double
  // quote would end it.
  return R"(Usage: vexa [/M]
       vexa --solve FILE.fit [MORE.fit ...] [--max-iter N] [--tol-digit D]
                  [--fit-type K] [--start X] [--target T] [--range MIN MAX]
                  [--decimals D] [--format natural|scientific|auto]
                  [--save OUT.fit] [--json] [--refine] [--graph OUT.png]
                  [--jobs N]
       vexa --fit FUNCTION DATA [--x COL] [--y COL] [--sigma COL] [--var NAME]
                  [--set a=V,b=V] [--fix c,d] [--relative] [--absolute-sigma]
                  [--max-iter N] [--tol-digit D] [--decimals D] [--format KIND]
                  [--save OUT.fit] [--json] [--graph OUT.png] [--print OUT.prn]
                  [--jobs N]
       vexa --fit-lines [--var NAME] [--relative] [--absolute-sigma]
                  [--max-iter N] [--tol-digit D] [--jobs N]
       vexa --table FILE.fit FROM TO STEPS [--decimals D] [--format KIND]
       vexa --graph FILE.fit [OUT.png|OUT.svg|OUT.pdf] [--print OUT.prn]
                  [--display NAME] [--background white|black]
       vexa --help | --version

Without options vexa runs on the screen ("/M": monochrome colours), where F2
polishes a fit as --refine does and lists it with the standard errors. The
options work on a saved problem without the screen and without a terminal:

  --solve FILE.fit    read the data file, run its type of fit as ^N does and
                      write the report of ^L to standard output; more files
                      are solved at once, each on its own, their reports in
                      the order given, each under a line "==> FILE <=="
    --max-iter N      iteration limit, 1..9999999 (default 500)
    --tol-digit D     tolerance 10^-D, D = 0..9 (default 4)
    --fit-type K      0 normalised fit, 1 absolute fit, 2 minimum, 3 maximum,
                      4 solve f(x) = target (default: the file's type)
    --start X         start value of types 2..4 (default 0)
    --target T        the value f must reach, type 4 (default 0)
    --range MIN MAX   search range of types 2..4 (default: the file's)
    --save OUT.fit    write the problem with its results to OUT.fit
    --json            write the result as JSON instead of the report: one
                      object a line, one line for each file
    --jobs N          how many problems are solved at once, or with --fit the
                      threads of a fit of more than 2000 rows (default: the
                      processors this process may use; the result is the same)
    --refine          types 0 and 1: fit by Levenberg-Marquardt from the start
                      values (the search only when that falls short of a
                      minimum) and add its result, the constants' standard
                      errors and confidence intervals, the sum of squares over
                      the degrees of freedom and R^2 to the report
    --graph OUT.png   with --solve or --fit: draw the graph of the result (the
                      fitted function over every data row) as a PNG file, or
                      as OUT.svg or OUT.pdf a vector file; with --print
                      OUT.prn, or that alone, its printer stream
  --fit FUNCTION DATA fit the function, as typed on the main screen, to columns
                      of the text file DATA (- for standard input): numbers
                      separated by blanks, tabs, commas or semicolons, lines
                      starting with # skipped, a first line of names allowed;
                      always polished, reported as --solve --refine reports
    --x COL, --y COL  the columns of x and y: a number from 1 or a name of the
                      first line (default 1 and 2)
    --sigma COL       the column of each y's standard deviation: a weighted fit
                      of the sum of ((y - f(x)) / sigma)^2
    --absolute-sigma  take the sigmas as the data's own: the standard errors are
                      not scaled by the reduced chi-square
    --var NAME        the variable's name in the function (default x)
    --set a=V,b=V     start values; every constant not set starts at 1
    --fix c,d         constants held at their values; all others are fitted
                      (at most 10)
    --relative        the normalised fit (type 0) instead of the absolute one
  --fit-lines         fit every line of standard input, a problem as a JSON
                      object (its function, x, y and more: see the README), and
                      write a JSON line for each, in the order of the lines;
                      --var, --relative, --absolute-sigma, --max-iter and
                      --tol-digit are the defaults of the lines, --jobs how
                      many are fitted at once
  --table FILE.fit FROM TO STEPS
                      the evaluation table of ^Y from FROM to TO in STEPS steps
  --decimals D        decimals of the numbers listed, 0..9 (default 4)
  --format KIND       natural, scientific or auto (default auto)
  --graph FILE.fit OUT.png
                      draw the graph of ^G and write it as a PNG file; a name
                      ending in .svg or .pdf gets an SVG or PDF file of the
                      graph's page in inches, its lines and letters strokes
    --print OUT.prn   write the printer stream of a printed graph to OUT.prn
    --display NAME    vga, ega, cga, mcga, herc, att or pc3270 (default vga)
    --background white|black
                      the page of an SVG or PDF: white, the colours too light
                      for it darkened (default), or black with the screen's
                      colours
  --help, -h          this text
  --version, -V, -v   the version

A picture or printer file that is a device or a FIFO is written into in place;
when it takes no bytes for 30 seconds, the run gives up. --save replaces
nothing but a regular file.

Exit codes: 0 done; 1 an output could not be written (or took no bytes for
30 seconds); 2 a faulty command line; 3 the data file cannot be read (or is
empty; with --fit: or holds a value that is no number); 4 it is not a data
file; 5 a syntax error in the function; 6 no constants marked for fitting; 7
an evaluation error; 8 the iteration limit was reached; 9 the solver left the
range; 10 the graph cannot be drawn with its settings; 11 the polish of
--refine (and --fit) stopped short of a minimum (with --refine, 7 and 8 give
way to its outcome); 12 the file holds more than 127 constants or 2000 data
pairs (the first ones are used, --save is refused); 13 a fit without data.
A run of many problems ends with the highest of their codes (1 when standard
output did not take their results).
)";
}

// The names come in table order, each long name followed by its short ones; "--version" is
// followed by "-V" and "-v". The views refer to string literals, so they outlast the vector.
std::vector<std::string_view> optionNames() {
  std::vector<std::string_view> names;
  for (const OptionSpec& entry : kOptions) {
    names.push_back(entry.name);
    // An option with fewer than two short names has empty places in the array, which are left out.
    for (std::string_view shortName : entry.shortNames)
      if (!shortName.empty()) names.push_back(shortName);
  }
  return names;
}

// Expects the bare long name, without '=' and a value. An empty result means that the option has
// no fixed list of words, or that the name is unknown.
std::vector<std::string_view> optionWords(std::string_view option) {
  // The lists are arrays of different lengths and so of different types, hence the generic
  // parameter.
  const auto all = [](const auto& words) {
    return std::vector<std::string_view>(words.begin(), words.end());
  };
  if (option == "--format") return all(kFormats);
  if (option == "--display") return all(kDisplays);
  if (option == "--background") return all(kBackgrounds);
  return {};
}

}  // namespace vexa::batch
