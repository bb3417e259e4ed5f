// A problem for the tests of the fits on the screen: the function a*x+b with a = 1 and b = 0
// marked and five data pairs, whose least-squares line is 2.01 x + 0.99.
#pragma once

#include <functional>
#include <utility>

#include "fit/problem.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {

inline RunOptions lineFit(fit::FitType type) {
  RunOptions options;
  options.setup = [type] {
    fit::problem.functionLines[0] = "a*x+b";
    fit::problem.constants[1] = {"a", 1, '*'};
    fit::problem.constants[2] = {"b", 0, '*'};
    const fit::DataPair rows[] = {{1, 2.9}, {2, 5.1}, {3, 7.0}, {4, 9.2}, {5, 10.9}};
    for (int i = 0; i < 5; ++i) fit::problem.data[static_cast<std::size_t>(i + 1)] = rows[i];
    fit::problem.dataCount = 5;
    fit::problem.fitType = type;
  };
  return options;
}

// The same problem, then `change` made to it.
inline RunOptions lineFit(fit::FitType type, std::function<void()> change) {
  RunOptions options = lineFit(type);
  options.setup = [place = options.setup, change = std::move(change)] {
    place();
    change();
  };
  return options;
}

}  // namespace vexa::testing
