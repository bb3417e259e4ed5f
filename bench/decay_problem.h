// The benchmarks' whole fit: a*exp(-b*x)+c (three marked constants) on 2000 data rows from
// a = 5, b = 0.3, c = 1 plus a small deterministic ripple, from a = 1, b = 0.1, c = 0, as an
// absolute fit at tol 1e-9.
#pragma once

#include <cmath>
#include <cstddef>

#include "fit/problem.h"

namespace vexa::bench {

constexpr int kDecayRows = 2000;

inline void placeDecayFit(fit::Problem& p) {
  fit::resetProblem(p);
  p.functionLines[0] = "a*exp(-b*x)+c";
  p.constants[1] = {"a", 1, '*'};
  p.constants[2] = {"b", 0.1, '*'};
  p.constants[3] = {"c", 0, '*'};
  for (int i = 1; i <= kDecayRows; ++i) {
    const Real x = 0.005 * i;
    p.data[static_cast<std::size_t>(i)] = {x,
                                           5 * std::exp(-0.3 * x) + 1 + 0.01 * std::sin(7.3 * i)};
  }
  p.dataCount = kDecayRows;
  p.fitType = fit::FitType::AbsoluteFit;
  fit::setTolDigit(p, 9);
  p.maxIter = 1000000;
}

}  // namespace vexa::bench
