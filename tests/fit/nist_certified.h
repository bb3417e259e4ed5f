// NIST's certified problems of examples/nist for the tests: each problem's model, certified
// values and standard deviations (NAME.cert) and its data rows (NAME-start1.fit), read without
// the data-file reader, and a fit of a function text over rows with every constant marked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fit/compiler.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::fit::testing {

struct NistCertified {
  std::string name;
  std::string model;  // as the .fit files hold it, on one line
  std::vector<Real> values, deviations;
  std::vector<DataPair> rows;

  // The model on function lines of 80 characters.
  FunctionText functionText() const;
};

// Every problem of examples/nist, in the order of the directory.
std::vector<NistCertified> nistCertified();

// rows over and over until there are more than the screen's table holds (MAX_DATA_PAIRS), as
// a fit from the command line may have them; copies receives how many times they stand there.
std::vector<DataPair> repeatedPastTheTable(const std::vector<DataPair>& rows, Real& copies);

// A fit of type `type` of text over rows (any number of them), every constant marked, the run's
// variables collected.
struct TestFit {
  Problem p;
  Program code;
  FitRun run;

  TestFit(const FunctionText& text, const std::vector<DataPair>& rows,
          FitType type = FitType::AbsoluteFit);
  TestFit(std::string_view text, const std::vector<DataPair>& rows,
          FitType type = FitType::AbsoluteFit)
      : TestFit(FunctionText{std::string(text)}, rows, type) {}

  // Sets the run's point and the variables' constants, in name order.
  void set(const std::vector<Real>& values);
  // Gives the rows the standard deviations sigma, one per row.
  void weigh(const std::vector<Real>& sigma);
  // The value of variable k's constant.
  Real constant(int k) const;
};

}  // namespace vexa::fit::testing
