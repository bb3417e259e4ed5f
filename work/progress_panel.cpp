// Drawing the progress panel.
#include "work/progress_panel.h"

#include <string>

#include "core/real_format.h"
#include "fit/problem.h"
#include "screen/console.h"
#include "work/number_fields.h"

namespace vexa::work {

using fit::FitType;
using fit::problem;

namespace {

// value as the panel shows it, padded with blanks to width (less than 21).
std::string padded(Real value, std::size_t width) {
  std::string text = core::panelNumber(value, problem.realFormat);
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Where variable k (0-based) of the panel is: its name at `labelColumn`, its value at
// `valueColumn`; five in the first column of the panel, five in the second.
struct VariablePlace {
  int labelColumn;
  int valueColumn;
  int row;
};
VariablePlace variablePlace(int k) {
  if (k < 5) return {25, 36, kPanelFirstRow + 1 + k};
  return {51, 62, kPanelFirstRow + 1 + k - 5};
}

// The independent variable's name as the target label shows it: names longer than five
// characters become their first three and "..".
std::string targetName() {
  const std::string& name = problem.constants[fit::independentSlot].name;
  return name.size() > 5 ? name.substr(0, 3) + ".." : name;
}

}  // namespace

void showIterationHeader(const fit::FitRun& run) {
  screen::setColour(3);
  for (int row = kPanelFirstRow; row <= kPanelLastRow; ++row) {
    screen::gotoXY(1, row);
    screen::clearToEol();
  }
  const bool fit = fit::isFunctionFit(problem.fitType);
  screen::writeAt(std::string(78, '-'), 1, kPanelFirstRow);
  screen::writeAt("Iteration", 1, kPanelFirstRow + 1);
  screen::writeAt(fit ? "SSQ err = " : "f value = ", 1, kPanelFirstRow + 2);
  screen::writeAt("    tol = ", 1, kPanelFirstRow + 3);
  for (int k = 0; k < run.fitVarCount; ++k) {
    const VariablePlace place = variablePlace(k);
    const auto slot = static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)]);
    screen::writeAt(screen::rightAligned(problem.constants[slot].name, 8) + " =", place.labelColumn,
                    place.row);
  }
  if (problem.fitType == FitType::Solve)
    screen::writeAt(screen::rightAligned(
                        "f(" + targetName() +
                            ") = " + core::shownNumber(problem.solveTarget, problem.realFormat),
                        24),
                    12, kPanelFirstRow + 2);
  if (!fit) {
    screen::writeAt("min = " + core::shownNumber(problem.searchMin, problem.realFormat), 30,
                    kPanelFirstRow + 3);
    screen::writeAt("max = " + core::shownNumber(problem.searchMax, problem.realFormat), 30,
                    kPanelFirstRow + 4);
  }
  screen::gotoXY(1, kPanelMessageRow);
}

void showProgress(const fit::FitRun& run) {
  // In colour 3 also when the dialog's ^A has just left the settings colour in force.
  screen::setColour(3);
  screen::writeAt(std::to_string(run.iteration) + "      ", 11, kPanelFirstRow + 1);
  if (run.iteration > 0) screen::writeAt(padded(run.spread, 15), 11, kPanelFirstRow + 3);
  if (run.newBest || run.interrupted || problem.fitType == FitType::Solve) {
    screen::writeAt(padded(run.shownValue, 15), 11, kPanelFirstRow + 2);
    for (int k = 0; k < run.fitVarCount; ++k) {
      const VariablePlace place = variablePlace(k);
      screen::writeAt(padded(run.fitBest[static_cast<std::size_t>(k)], 16), place.valueColumn,
                      place.row);
    }
  }
  screen::gotoXY(1, kPanelMessageRow);
}

}  // namespace vexa::work
