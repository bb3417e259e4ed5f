// NIST StRD nonlinear regression files: reading them and converting them into vexa problems.
#include "tools/nist_problem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "fit/expression_code.h"

namespace vexa::tools {

namespace {

// Reads a NIST regression file into text fields and data rows, then turns these into a fit problem
// with graph settings or into a list of certified values. readNistProblem goes over the lines once
// to collect the fields and note where model and data begin, and then reads those two parts.
// buildVexaProblem passes the model through modelInVexaSyntax and functionLinesOf and does not
// report a model they cannot express, so callers test both beforehand. Certified values stay
// strings from reading to output and so keep the digits of the file.
constexpr std::uint8_t kNaturalLabels = 0;  // AxisSettings::numberFormat: Natural

std::string trimmed(const std::string& s) {
  // The carriage return is stripped too, because getline can leave one at the end of a line from a
  // file with CR LF line ends.
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> tokens(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Decides whether a "Data:" line is the column header: "y" and "x" pass, while a description that
// goes on with "1 Response" fails at the digit.
bool isIdentifier(const std::string& s) {
  return !s.empty() && std::islower(static_cast<unsigned char>(s[0])) &&
         std::all_of(s.begin(), s.end(), [](char c) {
           return std::islower(static_cast<unsigned char>(c)) ||
                  std::isdigit(static_cast<unsigned char>(c));
         });
}

// The text in "(x = ...)" or "(y = ...)" of a description line, or fallback.
std::string variableMeaning(const std::string& line, char variable, const std::string& fallback) {
  // The captured text ends at the first closing parenthesis, so "(y = volume)" gives "volume".
  const std::regex meaning(std::string("\\(") + variable + "\\s*=\\s*([^)]*)\\)");
  std::smatch m;
  return std::regex_search(line, m, meaning) ? trimmed(m[1]) : fallback;
}

// The words vexa's functions know, besides the parameters and x.
bool isFunctionWord(const std::string& word) {
  // Entries count from 1 but kOperators is indexed from 0, hence the entry - 1 below.
  for (int entry = 1; entry <= fit::kOperatorCount; ++entry)
    if (fit::isFunction(static_cast<std::uint8_t>(fit::operatorLetter(entry))) &&
        fit::kOperators[static_cast<std::size_t>(entry - 1)] == word)
      return true;
  return false;
}

}  // namespace

bool readNistProblem(std::istream& in, NistProblem& problem, std::string& error) {
  problem = NistProblem{};
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // A parameter row must have exactly four columns after the equals sign: start value 1, start
  // value 2, certified value and standard deviation.
  const std::regex parameterLine(R"(^\s*(b\d+)\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$)");
  const std::regex modelStart(R"(^\s*y\s*=\s*(.*)$)");
  const std::regex predictorLine(R"((\d+)\s+Predictors?\b)");
  const std::regex responseLine(R"(\d+\s+Response)");
  // The number of lines stands for "not found"; with dataLine left at it, the data loop below does
  // not run at all.
  std::size_t modelLine = lines.size();
  std::size_t dataLine = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string t = trimmed(line);
    const std::vector<std::string> words = tokens(t);
    std::smatch m;
    if (t.rfind("Dataset Name:", 0) == 0 && words.size() >= 3) problem.name = words[2];
    if (t.find("Level of Difficulty") != std::string::npos && !words.empty()) {
      problem.difficulty = words[0];
      std::transform(problem.difficulty.begin(), problem.difficulty.end(),
                     problem.difficulty.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    // The test for 0 keeps the first line that gives a count, so later matches cannot replace it.
    if (problem.predictors == 0 && std::regex_search(t, m, predictorLine)) {
      problem.predictors = std::atoi(m.str(1).c_str());
      problem.xName = variableMeaning(t, 'x', "x");
    }
    if (problem.yName.empty() && std::regex_search(t, responseLine))
      problem.yName = variableMeaning(t, 'y', "y");
    // Only the first line of the form "y = ..." counts, and only while no parameter row has been
    // read.
    if (modelLine == lines.size() && i > 0 && std::regex_match(line, m, modelStart) &&
        problem.parameters.empty())
      modelLine = i;
    if (std::regex_match(line, m, parameterLine))
      problem.parameters.push_back({m[1], {m[2], m[3]}, m[4], m[5]});
    // words cannot be empty here because the label itself supplies some, so back() is valid; the
    // value is the last word of the line.
    if (t.rfind("Residual Sum of Squares:", 0) == 0) problem.residualSumOfSquares = words.back();
    if (t.rfind("Residual Standard Deviation:", 0) == 0)
      problem.residualStandardDeviation = words.back();
    if (t.rfind("Degrees of Freedom:", 0) == 0) problem.degreesOfFreedom = words.back();
    if (t.rfind("Number of Observations:", 0) == 0) problem.observations = words.back();
    // The data's own header names its columns ("Data:   y   x"); the description's does not.
    if (words.size() >= 3 && words[0] == "Data:" &&
        std::all_of(words.begin() + 1, words.end(), isIdentifier))
      dataLine = i + 1;
  }

  if (modelLine < lines.size()) {
    std::smatch m;
    std::regex_match(lines[modelLine], m, modelStart);
    std::string model = m[1];
    // A model may run over several lines and ends at the first blank one; the pieces are joined
    // with a blank.
    for (std::size_t i = modelLine + 1; i < lines.size() && !trimmed(lines[i]).empty(); ++i)
      model += " " + trimmed(lines[i]);
    // Drops the error term. The pattern is tied to the end of the text, so a "+ exp[...]" inside
    // the model stays.
    problem.model = trimmed(std::regex_replace(model, std::regex(R"(\+\s*e\s*$)"), ""));
  }
  for (std::size_t i = dataLine; i < lines.size(); ++i) {
    const std::vector<std::string> values = tokens(lines[i]);
    // Blank lines and lines with a single value are passed over rather than counted as rows.
    if (values.size() < 2) continue;
    problem.data.push_back(
        {std::strtod(values[1].c_str(), nullptr), std::strtod(values[0].c_str(), nullptr)});
  }

  if (problem.xName.empty()) problem.xName = "x";
  if (problem.yName.empty()) problem.yName = "y";
  // On failure problem keeps what was read so far, and convert relies on that when it looks at
  // predictors before the result. The row count is compared with the stated number as text.
  if (problem.name.empty())
    error = "no dataset name";
  else if (problem.model.empty())
    error = "no model of the form y = ...";
  else if (problem.parameters.empty())
    error = "no start values";
  else if (problem.data.empty())
    error = "no data";
  else if (std::to_string(problem.data.size()) != problem.observations)
    error = "the data hold " + std::to_string(problem.data.size()) + " rows, not " +
            problem.observations;
  else
    return true;
  return false;
}

// Works in two passes: the first rewrites single characters and drops blanks, the second checks
// and replaces whole words. For example "b1 * x**2" becomes "b1*x^2". One unknown word makes the
// entire result empty.
std::string modelInVexaSyntax(std::string_view model) {
  std::string text;
  for (std::size_t i = 0; i < model.size(); ++i) {
    const char c = model[i];
    if (c == ' ' || c == '\t') continue;
    if (c == '*' && i + 1 < model.size() && model[i + 1] == '*') {
      text += '^';
      ++i;
    } else if (c == '[' || c == ']') {
      text += c == '[' ? '(' : ')';
    } else {
      text += c;
    }
  }
  // Words: the parameters, x, vexa's functions; NIST's arctan and pi in vexa's terms.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Only a lowercase letter starts a word; digits, operators and capitals are copied unchecked.
    if (!std::islower(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    const std::string word = text.substr(i, end - i);
    i = end;
    if (word == "arctan")
      out += "atan";
    else if (word == "pi")
      out += "(4*atan(1))";
    else if (word == "x" || std::regex_match(word, std::regex("b\\d+")) || isFunctionWord(word))
      out += word;
    else
      return {};
  }
  return out;
}

// Cuts the model into terms and packs as many as fit on each line, so the lines joined together
// give back the model. An empty model yields one empty line, not an empty result, so callers must
// test for that separately.
std::vector<std::string> functionLinesOf(const std::string& model) {
  // Terms: a "+" or "-" outside parentheses after an operand starts a new one.
  std::vector<std::string> terms(1);
  int depth = 0;
  for (std::size_t i = 0; i < model.size(); ++i) {
    const char c = model[i];
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    // The start of the model counts as following "(", which makes a leading sign part of the first
    // term. In "-b1+b2*(x-1)" only the "+" starts a new term: the first "-" has no operand before
    // it and the last one is inside parentheses.
    const char before = i > 0 ? model[i - 1] : '(';
    if ((c == '+' || c == '-') && depth == 0 &&
        (std::isalnum(static_cast<unsigned char>(before)) || before == ')' || before == '.'))
      terms.emplace_back();
    terms.back() += c;
  }
  constexpr std::size_t kWidth = fit::FUNCTION_LINE_WIDTH;
  std::vector<std::string> lines(1);
  for (const std::string& term : terms) {
    // The test for an empty line prevents a blank first line when the very first term is too long.
    if (!lines.back().empty() && lines.back().size() + term.size() > kWidth) lines.emplace_back();
    lines.back() += term;
    while (lines.back().size() > kWidth) {  // a term longer than a line: cut it anywhere
      // The tail is copied to a new line before the old one is shortened; the other order would
      // lose it. With a width of 80, a term of 170 characters ends up as 80, 80 and 10.
      lines.push_back(lines.back().substr(kWidth));
      lines[lines.size() - 2].resize(kWidth);
    }
  }
  if (lines.size() > static_cast<std::size_t>(fit::FUNCTION_LINES)) return {};
  return lines;
}

// axis.length must be set before the call, because it limits how many labels fit. Take values from
// 2 to 47 and a length of 6: low becomes 0, steps 1 and 2 need 47 and 24 divisions, and step 5
// needs 10. Its 11 labels take 3 characters each with the blank, 33 of the 54 available, so the
// axis runs from 0 to 50 in 10 divisions.
void labelAxis(plot::AxisSettings& axis, Real low, Real high) {
  if (!(low < high)) {  // one value: a unit on each side of it
    low -= 1;
    high += 1;
  }
  // Values that lie close to 0 on one side of it are drawn from 0.
  if (low > 0 && low < (high - low) / 2) low = 0;
  // For -9 to -1 the distance 1 is less than half the spread of 8, so the axis ends at 0.
  if (high < 0 && -high < (high - low) / 2) high = 0;
  // The smallest step of 1, 2 or 5 times a power of ten that needs at most kMostDivisions and
  // leaves its labels room: kLabelsPerInch characters an inch, with a blank between two.
  constexpr Real kMostDivisions = 10;
  constexpr Real kLabelsPerInch = 9;
  const auto decimalsOf = [](Real step) {
    // A step of 0.05 has a logarithm of about -1.3, rounded down to -2, and gets 2 decimals; a
    // step of 20 gets none. The small addend keeps an exact power of ten from slipping to the next
    // lower integer through rounding.
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  };
  const auto labelLength = [](Real value, int decimals) {
    // With a null buffer of size 0, snprintf writes nothing and returns the length the text would
    // have.
    return static_cast<Real>(std::snprintf(nullptr, 0, "%.*f", decimals, value));
  };
  // The search starts at the power of ten at or below a tenth of the range, since any step under
  // that tenth needs more than kMostDivisions.
  Real unit = std::pow(10.0, std::floor(std::log10((high - low) / kMostDivisions)));
  Real step = unit;
  Real first = 0, last = 0;
  // unit is multiplied once more even after a fit, so the result has to be taken from step and not
  // from unit.
  for (bool fits = false; !fits; unit *= 10) {
    for (const Real multiple : {1.0, 2.0, 5.0}) {
      step = multiple * unit;
      // A little slack, so that a value a rounding error past a step stays on it.
      first = std::floor(low / step + 1e-9);
      last = std::ceil(high / step - 1e-9);
      const int d = decimalsOf(step);
      const Real longest = std::max(labelLength(first * step, d), labelLength(last * step, d));
      // There is one label more than there are divisions, and each is counted at the longer of the
      // two end labels plus a blank.
      fits = last - first <= kMostDivisions &&
             (last - first + 1) * (longest + 1) <= axis.length * kLabelsPerInch;
      if (fits) break;
    }
  }
  const int decimals = decimalsOf(step);
  const Real rounding = std::pow(10.0, decimals);
  // Rounding to the step's decimals removes binary residue: 3 * 0.1 is slightly above 0.3 and
  // becomes the double nearest to 0.3.
  axis.minimum = std::round(first * step * rounding) / rounding;
  axis.maximum = std::round(last * step * rounding) / rounding;
  // The search accepts at most kMostDivisions, so the count fits in a byte.
  axis.majorDivisions = static_cast<std::uint8_t>(last - first);
  axis.minorDivisions = 1;
  axis.decimals = static_cast<std::uint8_t>(std::min(decimals, 9));
  axis.numberFormat = kNaturalLabels;
}

// start must be 1 or 2, since start - 1 indexes the two start values without a check.
void buildVexaProblem(const NistProblem& nist, int start, fit::Problem& p, plot::GraphSettings& g) {
  fit::resetProblem(p);
  const std::vector<std::string> lines = functionLinesOf(modelInVexaSyntax(nist.model));
  // No bound is needed on k because functionLinesOf returns at most FUNCTION_LINES lines.
  for (std::size_t k = 0; k < lines.size(); ++k) p.functionLines[k] = lines[k];
  for (std::size_t k = 0; k < nist.parameters.size() && k < fit::MAX_CONSTANTS; ++k) {
    const NistParameter& b = nist.parameters[k];
    // Constants are counted from 1, so b1 at index 0 goes to slot 1. The '*' marks the constant
    // for fitting.
    p.constants[k + 1] = {b.name, std::strtod(b.start[start - 1].c_str(), nullptr), '*'};
  }
  std::array<bool, fit::MAX_CONSTANTS + 1> all{};
  all.fill(true);
  fit::rebuildConstantTable(p, all, false);
  // Rows beyond MAX_DATA_PAIRS are left out. Rows in p.data also count from 1, which is why the
  // copy below shifts the index.
  p.dataCount = static_cast<int>(std::min<std::size_t>(nist.data.size(), fit::MAX_DATA_PAIRS));
  for (int row = 1; row <= p.dataCount; ++row)
    p.data[static_cast<std::size_t>(row)] = nist.data[static_cast<std::size_t>(row - 1)];
  p.fitType = fit::FitType::AbsoluteFit;

  plot::setGraphDefaults(g, plot::PrinterDescription{});
  plot::resetGraphSettings(g);
  g.heading = (nist.name + " (NIST StRD), start values " + std::to_string(start))
                  .substr(0, plot::kMaxHeadingLength);
  g.xHeading = nist.xName.substr(0, plot::kMaxHeadingLength);
  g.yHeading = nist.yName.substr(0, plot::kMaxHeadingLength);
  // Without data the searches below would return end iterators, which must not be dereferenced;
  // the axes then stay as resetGraphSettings left them.
  if (nist.data.empty()) return;
  const auto [xLow, xHigh] =
      std::minmax_element(nist.data.begin(), nist.data.end(),
                          [](const fit::DataPair& a, const fit::DataPair& b) { return a.x < b.x; });
  const auto [yLow, yHigh] =
      std::minmax_element(nist.data.begin(), nist.data.end(),
                          [](const fit::DataPair& a, const fit::DataPair& b) { return a.y < b.y; });
  // The iterators point to whole data pairs, and the pair with the lowest x is in general not the
  // one with the lowest y, so each axis has its own search.
  labelAxis(g.x, xLow->x, xHigh->x);
  labelAxis(g.y, yLow->y, yHigh->y);
}

// Parameters keep the order of the file. A model without a vexa form leaves only the key on the
// model line.
std::string certifiedText(const NistProblem& nist) {
  std::string text = "dataset " + nist.name + "\n";
  text += "difficulty " + nist.difficulty + "\n";
  text += "model " + modelInVexaSyntax(nist.model) + "\n";
  for (const NistParameter& b : nist.parameters)
    text += "parameter " + b.name + " " + b.certified + " " + b.standardDeviation + "\n";
  text += "residual_sum_of_squares " + nist.residualSumOfSquares + "\n";
  text += "residual_standard_deviation " + nist.residualStandardDeviation + "\n";
  text += "degrees_of_freedom " + nist.degreesOfFreedom + "\n";
  text += "observations " + nist.observations + "\n";
  return text;
}

}  // namespace vexa::tools
