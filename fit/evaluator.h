// The expression evaluator: runs postfix code on a stack of 127 reals with the constants' current
// values. A bad argument gives 0 and an error text; a malformed code ends the program through
// fatalError. Evaluation takes no heap memory, also when it fails.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fit/block_graph.h"
#include "fit/expression_code.h"
#include "fit/problem.h"

namespace vexa::fit {

constexpr int kEvalStackSize = 127;

// The evaluator's error text: empty on success, otherwise "!DivByZero", "!Overflow" or
// "!" + function word + "(" + argument + ")", cut to 21 characters.
struct EvalError {
  static constexpr int kCapacity = 21;
  std::array<char, kCapacity> chars{};
  int length = 0;

  bool empty() const noexcept { return length == 0; }
  std::string_view view() const noexcept {
    return {chars.data(), static_cast<std::size_t>(length)};
  }
  void clear() noexcept { length = 0; }
  // Appends what still fits.
  void append(std::string_view text) noexcept {
    for (char c : text)
      if (length < kCapacity) chars[static_cast<std::size_t>(length++)] = c;
  }
};

// The shared error text of every evaluation a command runs.
extern EvalError evalError;

// A postfix code decoded once: number literals converted, stack depths checked, and a push of x,
// a constant or a number merged into the binary operator that takes it as its right or its left
// operand. Evaluating it gives exactly what evaluating the code byte by byte gives: every
// operation keeps its operands, its order and its checks. Powers of x share one ln|x|, which
// every power computes first (x^2 + x^3 takes the logarithm once and the exponential twice).
struct PreparedFunction {
  enum class StepOp : std::uint8_t {
    PushVariable,
    PushConstant,
    PushNumber,
    PushVariablePowerNumber,    // x ^ a number
    PushVariablePowerConstant,  // x ^ a constant
    // Entry below the top OP the top.
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    // The top OP an operand that takes no stack entry: x, a constant or a number.
    AddVariable,
    SubtractVariable,
    MultiplyVariable,
    DivideVariable,
    PowerVariable,
    AddConstant,
    SubtractConstant,
    MultiplyConstant,
    DivideConstant,
    PowerConstant,
    AddNumber,
    SubtractNumber,
    MultiplyNumber,
    DivideNumber,
    PowerNumber,
    // Such an operand OP the top, for the operators whose operands cannot change places.
    VariableSubtract,
    VariableDivide,
    VariablePower,
    ConstantSubtract,
    ConstantDivide,
    ConstantPower,
    NumberSubtract,
    NumberDivide,
    NumberPower,
    Negate,
    Sqrt,
    Ln,
    Log,
    Exp,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Asinh,
    Acosh,
    Atanh,
    StackError,  // the code is malformed here: fatalError when evaluation gets this far
    Finish,      // the result is the single value on the stack
  };
  struct Step {
    StepOp op = StepOp::Finish;
    std::uint8_t slot = 0;  // ...Constant...: slot 1..128
    Real value = 0;         // ...Number...: the literal
  };
  static constexpr int kMaxSteps = kMaxCodeLength + 3;
  std::array<Step, kMaxSteps> steps{};
  int count = 0;
  bool powersOfVariable = false;  // some step raises x to a power: ln|x| is worked out first
  BlockGraph graph;               // the same function as the block evaluator runs it
};

// Decodes a program for evaluatePrepared and the block evaluator.
void prepareFunction(const Program& program, PreparedFunction& prepared) noexcept;

// f(x) with the constant values p holds now. evalError is emptied first; after an argument
// error it holds the error text (arguments shown in p.realFormat) and the result is 0.
Real evaluatePrepared(const PreparedFunction& f, const Problem& p, Real x, EvalError& evalError);

// The same for a program; the decoded form of the last code evaluated is kept, so repeated
// calls with the same code decode it only once.
Real evaluateFunction(const Problem& p, const Program& program, Real x, EvalError& evalError);

// The same with the program's problem record.
Real evaluateFunction(const Program& program, Real x, EvalError& evalError);

// The decoded form of a program, decoded only when it differs from the code of the last call
// (the same cache evaluateFunction uses; each thread has its own). Valid until the next call of
// this or evaluateFunction on the same thread.
const PreparedFunction& preparedFunction(const Program& program);

}  // namespace vexa::fit
