// Reading a nonlinear regression problem of NIST's Statistical Reference Datasets (StRD): the
// model, the two sets of start values, the certified results and the data; and turning it into
// a vexa problem, with the model written in vexa's function syntax, and a file of certified
// values.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "fit/problem.h"
#include "plot/graph_settings.h"

namespace vexa::tools {

struct NistParameter {
  std::string name;       // b1, b2, ...
  std::string start[2];   // start values 1 and 2, as NIST writes them
  std::string certified;  // certified value and its standard deviation, as written
  std::string standardDeviation;
};

struct NistProblem {
  std::string name;        // "Misra1a"
  std::string difficulty;  // "lower", "average" or "higher"
  std::string model;       // NIST's form, e.g. "b1*(1-exp[-b2*x])"
  int predictors = 0;      // x variables of the model
  std::string xName;       // what x stands for ("pressure"), or "x"
  std::string yName;       // what y stands for, or "y"
  std::vector<NistParameter> parameters;
  std::string residualSumOfSquares;
  std::string residualStandardDeviation;
  std::string degreesOfFreedom;
  std::string observations;
  std::vector<fit::DataPair> data;  // (x, y); NIST lists y first
};

// Reads a NIST StRD nonlinear regression file. False, with the reason in error, when it lacks a
// part the conversion needs.
bool readNistProblem(std::istream& in, NistProblem& problem, std::string& error);

// NIST's model (the right-hand side, without "+ e") in vexa's syntax: "**" becomes "^",
// brackets parentheses, arctan atan, and pi the exact expression (4*atan(1)); blanks go.
// Empty when the model uses anything else vexa does not have.
std::string modelInVexaSyntax(std::string_view model);

// The model split into function lines of at most 80 characters, broken before a "+" or "-"
// between terms where it can. Empty when more than ten lines would be needed.
std::vector<std::string> functionLinesOf(const std::string& model);

// The range, divisions and labels of an axis over the values low..high as a person would draw
// it: whole steps of 1, 2 or 5 times a power of ten from a step at or below low to one at or
// above high, at most ten and no more than the axis' length leaves room to label, labelled in
// natural numbers with the step's decimals.
// Values on one side of 0 and nearer to it than half their spread are drawn from 0.
void labelAxis(plot::AxisSettings& axis, Real low, Real high);

// The vexa problem for start values `start` (1 or 2): the model, the parameters b1.. marked for
// fitting with those values, the data, a fit of type 1 (least squares), graph headings naming
// the problem and axes labelled over the data (labelAxis).
void buildVexaProblem(const NistProblem& nist, int start, fit::Problem& p, plot::GraphSettings& g);

// The certified values as plain text, one "key value..." line each (see examples/nist/README).
std::string certifiedText(const NistProblem& nist);

}  // namespace vexa::tools
