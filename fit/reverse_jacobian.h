// The derivatives of the compiled function over many rows by a reverse pass: a block of rows at
// a time, every step's values are worked out and kept, with the partial derivatives of each
// step that depends on a chosen constant; then the derivative of the result by each step's
// value (its adjoint) is carried back from the result to the constants. The cost of a row is a
// few times that of its value whatever the number of constants, where forward mode carries the
// whole gradient through every step.
#pragma once

#include "fit/evaluator.h"
#include "fit/gradient.h"
#include "fit/problem.h"

namespace vexa::fit {

// f(x) of rows[i] into value[i], bit for bit as evaluatePrepared gives it, and jacobian[k * ld +
// i] = d f / d(constant v.slot[k]) there, for i = 0 .. n-1, k < v.count. Stops at the first row
// whose evaluation fails and returns its index, with its error text in err (as
// evaluateGradient, which takes a block with a failing row row by row); returns n when every
// row succeeds. A zero partial derivative or a zero adjoint stays zero whatever it meets, so a
// step that does not move the result passes on nothing, not even an infinite slope.
int reverseJacobian(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                    const DataPair* rows, int n, Real* value, Real* jacobian, int ld,
                    EvalError& err);

}  // namespace vexa::fit
