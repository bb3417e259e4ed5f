// A plain model of the evaluator for the tests: the postfix code run one byte after another on a
// stack of 127 reals, with a literal buffer, one switch over the bytes and each operation written
// out as its formula. The evaluator, which decodes the code first and merges operands, must give
// the same bits and the same error texts.
#pragma once

#include <string>
#include <string_view>

#include "fit/problem.h"

namespace vexa::fit::testing {

struct ReferenceOutcome {
  Real value = 0;
  std::string error;        // empty, or the error text, cut to 21 characters
  bool stackError = false;  // the run reached a place where the code is malformed
};

// f(x) of postfix code with p's constant values; arguments in error texts shown in p.realFormat.
ReferenceOutcome referenceEvaluate(const Problem& p, std::string_view code, Real x);

}  // namespace vexa::fit::testing
