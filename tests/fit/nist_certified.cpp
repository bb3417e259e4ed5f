// Reading NIST's certified problems for the tests, and the test fit.
#include "nist_certified.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vexa::fit::testing {

// Turns NIST's certified files into problems and sets up fits on them. nistCertified takes the
// name, model and certified numbers from a .cert file, then uses the name to find the data file
// with the rows. functionText cuts the model into function lines, which TestFit compiles before it
// marks the constants and loads the rows. Rows and sigmas are stored from index 1, while the run's
// variables count from 0.
FunctionText NistCertified::functionText() const {
  FunctionText text;
  // A model of 170 characters gives lines of 80, 80 and 10; whatever runs past the last line is
  // dropped.
  for (std::size_t i = 0; i * FUNCTION_LINE_WIDTH < model.size() && i < text.size(); ++i)
    text[i] = model.substr(i * FUNCTION_LINE_WIDTH, FUNCTION_LINE_WIDTH);
  return text;
}

std::vector<NistCertified> nistCertified() {
  std::vector<NistCertified> problems;
  const std::filesystem::path directory = VEXA_EXAMPLES_DIR "/nist";
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() != ".cert") continue;
    NistCertified c;
    std::ifstream cert(entry.path());
    for (std::string line; std::getline(cert, line);) {
      std::istringstream words(line);
      std::string key, name;
      Real value, deviation;
      words >> key;
      if (key == "dataset") words >> c.name;
      if (key == "model") words >> c.model;
      // The chained reads add a value and its deviation together or not at all, so both vectors
      // keep the same length.
      if (key == "parameter" && words >> name >> value >> deviation) {
        c.values.push_back(value);
        c.deviations.push_back(deviation);
      }
    }
    // The data rows follow the line "N data pairs.".
    std::ifstream data(directory / (c.name + "-start1.fit"));
    int count = 0;
    for (std::string line; std::getline(data, line);) {
      if (line.find("data pairs.") != std::string::npos) {
        // stoi stops after the leading number, so "14 data pairs." gives 14; without such a line
        // count stays 0 and no rows are read.
        count = std::stoi(line);
        break;
      }
    }
    for (int i = 0; i < count; ++i) {
      DataPair r;
      if (data >> r.x >> r.y) c.rows.push_back(r);
    }
    problems.push_back(c);
  }
  return problems;
}

TestFit::TestFit(const FunctionText& text, const std::vector<DataPair>& rows, FitType type) {
  resetProblem(p);
  ErrorPosition where;
  EXPECT_EQ(compileText(p, text, code, where), 0) << text[0];
  for (int j = 0; j < p.constantCount; ++j)
    p.constants[static_cast<std::size_t>(p.constantOrder[static_cast<std::size_t>(j)])].fitMark =
        '*';
  // More rows than the screen's table holds, as a fit from the command line may have.
  if (rows.size() > static_cast<std::size_t>(MAX_DATA_PAIRS)) {
    // Row i goes to index i + 1, hence the extra element. blockLast must grow too, because the
    // default block ends at MAX_DATA_PAIRS.
    p.data.resize(rows.size() + 1);
    p.blockLast = static_cast<int>(rows.size());
  }
  for (std::size_t i = 0; i < rows.size(); ++i) p.data[i + 1] = rows[i];
  p.dataCount = static_cast<int>(rows.size());
  p.fitType = type;
  collectFitVariables(p, run);
}

void TestFit::set(const std::vector<Real>& values) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    p.constants[static_cast<std::size_t>(run.fitVarSlot[k])].value = values[k];
    run.fitPoint[k] = values[k];
  }
}

std::vector<DataPair> repeatedPastTheTable(const std::vector<DataPair>& rows, Real& copies) {
  std::vector<DataPair> many;
  // rows must not be empty, or the loop never ends. With 14 rows and a table of 2000 it stops at
  // 143 copies, 2002 rows.
  while (many.size() <= std::size_t{MAX_DATA_PAIRS})
    many.insert(many.end(), rows.begin(), rows.end());
  copies = static_cast<Real>(many.size() / rows.size());
  return many;
}

void TestFit::weigh(const std::vector<Real>& sigma) {
  p.sigma.assign(1, 0);
  p.sigma.insert(p.sigma.end(), sigma.begin(), sigma.end());
}

Real TestFit::constant(int k) const {
  return p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])].value;
}

}  // namespace vexa::fit::testing
