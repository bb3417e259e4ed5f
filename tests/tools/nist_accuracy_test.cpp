// The converted NIST problems through the engine: from both starts the refined fit, with the
// search at its default settings as its fallback, reaches NIST's certified values and standard
// deviations, and says it converged only where it did.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/refine.h"
#include "fit/uncertainty.h"
#include "plot/graph_settings.h"
#include "tests/fit/nist_certified.h"

namespace vexa {
namespace {

// The number of correct significant digits of value, the least over the parameters.
Real leastLre(const std::vector<Real>& certified, const Real* values) {
  Real least = 99;
  for (std::size_t k = 0; k < certified.size(); ++k) {
    const Real relative = std::fabs(values[k] - certified[k]) / std::fabs(certified[k]);
    least = std::fmin(least, relative == 0 ? 99 : -std::log10(relative));
  }
  return least;
}

TEST(NistAccuracy, EveryProblemFromBothStartsReachesTheCertifiedValues) {
  if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  const std::filesystem::path directory = VEXA_EXAMPLES_DIR "/nist";
  const std::vector<fit::testing::NistCertified> problems = fit::testing::nistCertified();
  ASSERT_EQ(problems.size(), 26u);
  for (const fit::testing::NistCertified& c : problems) {
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(c.name + " from start " + std::to_string(start));
      fit::Problem p;
      plot::GraphSettings g;
      std::ifstream in(directory / (c.name + "-start" + std::to_string(start) + ".fit"),
                       std::ios::binary);
      ASSERT_EQ(files::readDataText(in, p, g), files::DataFileRead::Complete);
      fit::Program code;
      fit::ErrorPosition where;
      ASSERT_EQ(fit::compileText(p, p.functionLines, code, where), 0);
      fit::FitRun run;
      ASSERT_EQ(fit::collectFitVariables(p, run), static_cast<int>(c.values.size()));

      const fit::RefineResult refined = fit::refineFit(p, code, run);
      EXPECT_TRUE(fit::polishConverged(refined.polish.end))
          << fit::polishEndText(refined.polish.end);
      EXPECT_GE(leastLre(c.values, run.fitPoint.data()), 6);

      const fit::Uncertainties u = fit::fitUncertainties(p, code, run);
      ASSERT_EQ(u.status, fit::CovarianceStatus::Computed) << fit::covarianceStatusText(u.status);
      // Lanczos1's data are rounded to 10 of their 14 digits; its certified deviations belong
      // to the unrounded data, whose residuals are 10^4 times smaller.
      if (c.name != "Lanczos1") {
        EXPECT_GE(leastLre(c.deviations, u.standardError.data()), 4);
      }
    }
  }
}

}  // namespace
}  // namespace vexa
