// The NIST StRD converter: reading a problem file and writing its model in vexa's syntax.
#include "tools/nist_problem.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace vexa::tools {
namespace {

// A problem file in NIST's layout, cut down to what the converter reads.
constexpr const char* kSample = R"(NIST/ITL StRD
Dataset Name:  Sample1           (Sample1.dat)

Data:          1 Response Variable  (y = volume)
               1 Predictor Variable (x = pressure)
               3 Observations
               Higher Level of Difficulty
               Observed Data

Model:         Miscellaneous Class
               2 Parameters (b1 and b2)

               pi = 3.141592653589793238462643383279E0
               y = b1*(1-exp[-b2*x])  +  arctan[x/pi]
                   + x**2  +  e


          Starting values                  Certified Values

        Start 1     Start 2           Parameter     Standard Deviation
  b1 =   500         250           2.3894212918E+02  2.7070075241E+00
  b2 =     0.0001      0.0005      5.5015643181E-04  7.2668688436E-06

Residual Sum of Squares:                    1.2455138894E-01
Residual Standard Deviation:                1.0187876330E-01
Degrees of Freedom:                                 1
Number of Observations:                             3

Data:   y               x
      10.07E0      77.6E0
      14.73E0     114.9E0
      17.94E0     141.1E0
)";

// The certified figures and start values are held as text, so their digits can be written out
// again unchanged, while the observations are converted to numbers. One sample runs through
// reading, building a problem and writing the certified text.
TEST(NistProblem, ReadsTheModelStartValuesCertifiedValuesAndData) {
  std::istringstream in(kSample);
  NistProblem nist;
  std::string error;
  ASSERT_TRUE(readNistProblem(in, nist, error)) << error;
  EXPECT_EQ(nist.name, "Sample1");
  EXPECT_EQ(nist.difficulty, "higher");
  EXPECT_EQ(nist.predictors, 1);
  EXPECT_EQ(nist.xName, "pressure");
  EXPECT_EQ(nist.yName, "volume");
  // The left side "y =" and the error term "+ e" are dropped, and the continuation line is joined
  // on with one blank. The pi line above it is a definition, not part of the model. Brackets and
  // ** are still NIST's here, because translation comes later.
  EXPECT_EQ(nist.model, "b1*(1-exp[-b2*x])  +  arctan[x/pi] + x**2");
  // An assertion, since the lines below index into the vector and must not run on a short one.
  ASSERT_EQ(nist.parameters.size(), 2u);
  EXPECT_EQ(nist.parameters[1].start[0], "0.0001");
  EXPECT_EQ(nist.parameters[1].start[1], "0.0005");
  EXPECT_EQ(nist.parameters[1].certified, "5.5015643181E-04");
  ASSERT_EQ(nist.data.size(), 3u);
  EXPECT_EQ(nist.data[0].x, 77.6);  // NIST lists y first
  EXPECT_EQ(nist.data[0].y, 10.07);

  fit::Problem p;
  plot::GraphSettings g;
  // The start set is counted from 1, so 2 picks start[1], which is why b2 comes out as 0.0005 and
  // not 0.0001.
  buildVexaProblem(nist, 2, p, g);
  // The parentheses around 4*atan(1) matter: x/4*atan(1) would divide by 4 only and then multiply.
  EXPECT_EQ(p.functionLines[0], "b1*(1-exp(-b2*x))+atan(x/(4*atan(1)))+x^2");
  EXPECT_EQ(p.constants[2].name, "b2");
  EXPECT_EQ(p.constants[2].value, 0.0005);
  EXPECT_EQ(p.constants[2].fitMark, '*');
  EXPECT_EQ(p.dataCount, 3);
  EXPECT_EQ(p.fitType, fit::FitType::AbsoluteFit);
  EXPECT_EQ(g.heading, "Sample1 (NIST StRD), start values 2");
  EXPECT_EQ(g.xHeading, "pressure");
  // The axes over the data (x 77.6 .. 141.1, y 10.07 .. 17.94), in natural numbers.
  EXPECT_EQ((std::array<Real, 3>{g.x.minimum, g.x.maximum, g.y.maximum}),
            (std::array<Real, 3>{70, 150, 18}));
  EXPECT_EQ(g.x.numberFormat, 0);

  EXPECT_EQ(certifiedText(nist),
            "dataset Sample1\n"
            "difficulty higher\n"
            "model b1*(1-exp(-b2*x))+atan(x/(4*atan(1)))+x^2\n"
            "parameter b1 2.3894212918E+02 2.7070075241E+00\n"
            "parameter b2 5.5015643181E-04 7.2668688436E-06\n"
            "residual_sum_of_squares 1.2455138894E-01\n"
            "residual_standard_deviation 1.0187876330E-01\n"
            "degrees_of_freedom 1\n"
            "observations 3\n");
}

TEST(NistProblem, AFileMissingAPartSaysWhich) {
  std::string text = kSample;
  // The header also has a "Data:" line, but with more blanks and no y straight after, so this
  // finds the table heading. The header's count of 3 observations survives the cut and does not
  // stand in for the rows.
  text.resize(text.find("Data:   y"));
  std::istringstream in(text);
  NistProblem nist;
  std::string error;
  EXPECT_FALSE(readNistProblem(in, nist, error));
  EXPECT_EQ(error, "no data");
}

// Blanks go, ** becomes ^ and square brackets become round ones. An empty result means the model
// cannot be expressed.
TEST(NistProblem, ModelsInVexaSyntax) {
  EXPECT_EQ(modelInVexaSyntax("b1 * (b2+x)**(-1/b3)"), "b1*(b2+x)^(-1/b3)");
  EXPECT_EQ(modelInVexaSyntax("(b1/b2) * exp[-0.5*((x-b3)/b2)**2]"),
            "(b1/b2)*exp(-0.5*((x-b3)/b2)^2)");
  EXPECT_EQ(modelInVexaSyntax("b1 + b2*cos( 2*pi*x/12 )"), "b1+b2*cos(2*(4*atan(1))*x/12)");
  EXPECT_EQ(modelInVexaSyntax("b1*gamma(x)"), "");  // no such function
  EXPECT_EQ(modelInVexaSyntax("b1*x1"), "");        // a second variable
}

// In each case (maximum - minimum) / divisions is 1, 2 or 5 times a power of ten, and decimals is
// what that step needs: 0.4 / 8 = 0.05 takes 2.
TEST(NistProblem, AxesAreLabelledInStepsOfOneTwoOrFive) {
  struct Case {
    Real low, high, length;
    Real minimum, maximum;
    int divisions, decimals;
  };
  const Case cases[] = {
      {77.6, 790, 6.5, 0, 800, 8, 0},       // near 0 on one side: from 0
      {400, 500, 6.5, 400, 500, 10, 0},     // far from it: not
      {1.309, 1.678, 6.5, 1.3, 1.7, 8, 2},  // steps of 0.05
      {0.2528, 0.6139, 5, 0.25, 0.65, 8, 2},
      {-34.83, -31.86, 5, -35, -31, 4, 0},  // "-34.5" would not leave its labels room
      {-4868.7, -464.2, 6.5, -5000, 0, 5, 0},
      {0.0246, 0.1957, 5, 0, 0.2, 4, 2},
      {2790, 34780, 5, 0, 40000, 4, 0},
      {3, 3, 6.5, 2, 4, 10, 1},  // one value
      {0.002, 0.0095, 6.5, 0, 0.01, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    plot::AxisSettings axis;
    // The length is an input, so it is set before the call.
    axis.length = c.length;
    labelAxis(axis, c.low, c.high);
    // The comparison is exact: a limit built up by adding steps could miss 0.65 by a rounding
    // error and fail.
    EXPECT_EQ(axis.minimum, c.minimum);
    EXPECT_EQ(axis.maximum, c.maximum);
    EXPECT_EQ(axis.majorDivisions, c.divisions);
    EXPECT_EQ(axis.decimals, c.decimals);
    EXPECT_EQ(axis.numberFormat, 0);  // Natural
  }
}

TEST(NistProblem, LongModelsBreakBetweenTermsIntoLinesOfEighty) {
  std::string model;
  // The first term has 26 characters and the others 27, so the first three make exactly 80 and any
  // later three make 81, one too many.
  for (int k = 1; k <= 9; ++k)
    model += (k > 1 ? "+b" : "b") + std::to_string(k) + "*cos(2*(4*atan(1))*x/" +
             std::to_string(k + 10) + ")";
  const std::vector<std::string> lines = functionLinesOf(model);
  ASSERT_GE(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u);
    // The address test works because line is a reference into lines; a copy would never match the
    // first element.
    EXPECT_TRUE(line.front() == '+' || &line == &lines.front()) << line;
    joined += line;
  }
  // Breaking neither drops nor adds a character.
  EXPECT_EQ(joined, model);
  EXPECT_TRUE(functionLinesOf(std::string(900, 'x')).empty());  // more than ten lines
}

}  // namespace
}  // namespace vexa::tools
