// Drawing the progress panel.
#include "work/progress_panel.h"

#include <string>

#include "fit/problem.h"
#include "screen/console.h"
#include "screen/real_format.h"
#include "work/number_fields.h"

namespace vexa::work {

using fit::FitType;
using fit::problem;

namespace {

// value as the panel shows it, padded with blanks to width (less than 21).
std::string padded(Real value, std::size_t width) {
  std::string text = ui::panelNumber(value, problem.realFormat);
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
  ui::setColour(3);
  for (int row = kPanelFirstRow; row <= kPanelLastRow; ++row) {
    ui::gotoXY(1, row);
    ui::clearToEol();
  }
  const bool fit = fit::isFunctionFit(problem.fitType);
  ui::writeAt(std::string(78, '-'), 1, kPanelFirstRow);
  ui::writeAt("Iteration", 1, kPanelFirstRow + 1);
  ui::writeAt(fit ? "SSQ err = " : "f value = ", 1, kPanelFirstRow + 2);
  ui::writeAt("    tol = ", 1, kPanelFirstRow + 3);
  for (int k = 0; k < run.fitVarCount; ++k) {
    const VariablePlace place = variablePlace(k);
    const auto slot = static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)]);
    ui::writeAt(ui::rightAligned(problem.constants[slot].name, 8) + " =", place.labelColumn,
                place.row);
  }
  if (problem.fitType == FitType::Solve)
    ui::writeAt(ui::rightAligned("f(" + targetName() + ") = " +
                                     ui::shownNumber(problem.solveTarget, problem.realFormat),
                                 24),
                12, kPanelFirstRow + 2);
  if (!fit) {
    ui::writeAt("min = " + ui::shownNumber(problem.searchMin, problem.realFormat), 30,
                kPanelFirstRow + 3);
    ui::writeAt("max = " + ui::shownNumber(problem.searchMax, problem.realFormat), 30,
                kPanelFirstRow + 4);
  }
  ui::gotoXY(1, kPanelMessageRow);
}

void showProgress(const fit::FitRun& run) {
  // In colour 3 also when the dialog's ^A has just left the settings colour in force.
  ui::setColour(3);
  ui::writeAt(std::to_string(run.iteration) + "      ", 11, kPanelFirstRow + 1);
  if (run.iteration > 0) ui::writeAt(padded(run.spread, 15), 11, kPanelFirstRow + 3);
  if (run.newBest || run.interrupted || problem.fitType == FitType::Solve) {
    ui::writeAt(padded(run.shownValue, 15), 11, kPanelFirstRow + 2);
    for (int k = 0; k < run.fitVarCount; ++k) {
      const VariablePlace place = variablePlace(k);
      ui::writeAt(padded(run.fitBest[static_cast<std::size_t>(k)], 16), place.valueColumn,
                  place.row);
    }
  }
  ui::gotoXY(1, kPanelMessageRow);
}

}  // namespace vexa::work
