// The evaluator takes no heap memory: not when it succeeds, not when it composes an error text,
// not when it decodes a new code, not when it evaluates blocks of rows. Every allocation of this
// test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vexa::fit {
namespace {

Program postfixOf(Problem& p, const FunctionText& text) {
  Program code;
  ErrorPosition where;
  EXPECT_EQ(compileText(p, text, code, where), 0);
  return code;
}

TEST(EvaluatorMemory, NoAllocationInALoopOfEvaluations) {
  Problem p;
  resetProblem(p);
  p.realFormat = {core::RealKind::Scientific, 9};  // long argument texts in the errors
  const Program codes[] = {
      postfixOf(p, {"a*exp(-b*x)+c"}),
      postfixOf(p, {"-2.5e-3*x^2+sqrt(x^2+1)"}),
      postfixOf(p, {"sqrt(-x-1.23456789012e-10)"}),  // always an error text, cut to 21
      postfixOf(p, {"1/(x-1)+acosh(x)+x^b"}),
  };
  p.constants[1].value = 2;
  p.constants[2].value = 0.5;

  std::vector<Real> x(300), y(300);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<Real>(i) * 0.01;
  std::vector<DataPair> rows(300);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = {x[i], 1};

  long before = allocations.load();
  int errors = 0;
  Real sum = 0;
  for (int i = 0; i < 1000; ++i) {
    for (const auto& code : codes) {
      sum += evaluateFunction(p, code, i * 0.01, evalError);
      if (!evalError.empty()) ++errors;
    }
  }
  for (const auto& code : codes) {
    if (evaluateRows(p, code, x.data(), y.data(), 300, evalError) < 300) ++errors;
    sum += sumOfSquares(p, code, rows.data(), 300, Residuals::Relative, evalError);
  }
  long during = allocations.load() - before;

  EXPECT_EQ(during, 0);
  EXPECT_GT(errors, 1000);  // the error paths did run
  EXPECT_NE(sum, 0);
}

}  // namespace
}  // namespace vexa::fit
