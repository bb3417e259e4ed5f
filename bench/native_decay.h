// The objective of a*exp(-b*x)+c written in C++ with the evaluator's steps in its order, so with
// its bits: -b (0 stays +0), (-b) * x, e^t (0 below -88), a * e^t, + c; the residual, divided
// by y when relative and y is not 0; S = S + r * r in row order. The yardstick of the fit
// benchmarks; it needs nothing of vexa.
#pragma once

#include <cmath>

namespace vexa::bench {

// rows[0 .. n-1], each with members x and y.
template <class Row>
double nativeDecayObjective(const Row* rows, int n, double a, double b, double c, bool relative) {
  const double minusB = b == 0 ? 0 : -b;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = minusB * rows[i].x;
    const double e = t < -88 ? 0 : std::exp(t);
    double r = a * e + c - rows[i].y;
    if (relative && rows[i].y != 0) r = r / rows[i].y;
    sum = sum + r * r;
  }
  return sum;
}

}  // namespace vexa::bench
