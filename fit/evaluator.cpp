// The expression evaluator. The postfix code is decoded once (prepareFunction) into steps with
// the literals converted, the stack depths checked and simple operands merged into their
// operators; evaluation then runs the steps with the checks and error texts of each operation.
#include "fit/evaluator.h"

#include <cmath>
#include <cstring>

#include "core/real_format.h"
#include "fit/compiler.h"
#include "fit/fatal_error.h"
#include "fit/operations.h"

namespace vexa::fit {

EvalError evalError;

namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;

constexpr int kBinaryCount = 5;  // '+' '-' '*' '/' '^'
constexpr int kLeftCount = 3;    // '-' '/' '^': operators with a left-operand step of their own

// The step of each operator letter 'A'..'V'. ORDER OP
constexpr StepOp kLetterSteps[kOperatorCount] = {
    StepOp::Add,  StepOp::Subtract, StepOp::Multiply, StepOp::Divide, StepOp::Power, StepOp::Negate,
    StepOp::Sqrt, StepOp::Ln,       StepOp::Log,      StepOp::Exp,    StepOp::Sin,   StepOp::Cos,
    StepOp::Tan,  StepOp::Asin,     StepOp::Acos,     StepOp::Atan,   StepOp::Sinh,  StepOp::Cosh,
    StepOp::Tanh, StepOp::Asinh,    StepOp::Acosh,    StepOp::Atanh,
};

bool isSimplePush(StepOp op) {
  return op == StepOp::PushVariable || op == StepOp::PushConstant || op == StepOp::PushNumber;
}
bool isStackBinary(StepOp op) { return op >= StepOp::Add && op <= StepOp::Power; }
std::uint8_t letterOf(StepOp stackBinary) {
  return static_cast<std::uint8_t>('A' +
                                   (static_cast<int>(stackBinary) - static_cast<int>(StepOp::Add)));
}

// The step of binary operator `letter` whose other operand comes from the simple push `source`:
// its right operand, or its left one (`left`). + and * give the same value either way round.
StepOp operandStep(std::uint8_t letter, StepOp source, bool left) {
  const int kind = static_cast<int>(source) - static_cast<int>(StepOp::PushVariable);  // 0, 1, 2
  if (left && letter != 'A' && letter != 'C') {
    const int index = letter == 'B' ? 0 : letter == 'D' ? 1 : 2;
    return static_cast<StepOp>(static_cast<int>(StepOp::VariableSubtract) + kind * kLeftCount +
                               index);
  }
  return static_cast<StepOp>(static_cast<int>(StepOp::AddVariable) + kind * kBinaryCount +
                             (letter - 'A'));
}

// How a step changes the depth of the stack.
int stackEffect(StepOp op) {
  if (isSimplePush(op) || op == StepOp::PushVariablePowerNumber ||
      op == StepOp::PushVariablePowerConstant)
    return 1;
  if (isStackBinary(op)) return -1;
  return 0;
}

// ---- Error texts: kept out of the loop, written without heap memory ----

// + - * /: a zero divisor, or a result beyond the range of Real.
[[gnu::cold, gnu::noinline]] Real failArithmetic(EvalError& err, bool zeroDivisor) {
  err.append(zeroDivisor ? "!DivByZero" : "!Overflow");
  return 0;
}

[[gnu::cold, gnu::noinline]] Real failArgument(EvalError& err, std::string_view word, Real argument,
                                               const Problem& p) {
  err.append("!");
  err.append(word);
  err.append("(");
  err.append(core::formatRealText(argument, 0, p.realFormat, true).view());
  err.append(")");
  return 0;
}

// A binary operation a OP b into r. False, with the error text written, when it fails.
template <char LETTER>
[[gnu::always_inline]] inline bool combine(Real a, Real b, Real& r, EvalError& err,
                                           const Problem& p) {
  ops::Outcome o;
  if constexpr (LETTER == 'A')
    o = ops::add(a, b);
  else if constexpr (LETTER == 'B')
    o = ops::subtract(a, b);
  else if constexpr (LETTER == 'C')
    o = ops::multiply(a, b);
  else if constexpr (LETTER == 'D')
    o = ops::divide(a, b);
  else
    o = ops::power(a, b);
  if (o.failed) [[unlikely]] {
    if constexpr (LETTER == 'E')
      failArgument(err, "pow", a, p);
    else
      failArithmetic(err, LETTER == 'D' && b == 0);
    return false;
  }
  r = o.value;
  return true;
}

// Merges simple pushes into the operators that take them. The pushed value is the right
// operand when the push comes right before the operator, and the left operand when it comes
// right before the steps of that operator's right operand; it then moves behind them, which
// changes nothing, since a push cannot fail.
void mergeOperands(PreparedFunction& f) {
  auto& steps = f.steps;
  int out = 0;
  for (int i = 0; i < f.count; ++i) {
    Step step = steps[static_cast<std::size_t>(i)];
    if (isStackBinary(step.op) && out > 0 &&
        isSimplePush(steps[static_cast<std::size_t>(out - 1)].op)) {
      Step& operand = steps[static_cast<std::size_t>(out - 1)];
      operand.op = operandStep(letterOf(step.op), operand.op, false);
      continue;
    }
    if (isStackBinary(step.op) && out > 0) {
      // Find where the right operand's steps begin.
      int start = out;
      int depth = 0;
      while (start > 0 && depth < 1)
        depth += stackEffect(steps[static_cast<std::size_t>(--start)].op);
      if (depth == 1 && start > 0 && isSimplePush(steps[static_cast<std::size_t>(start - 1)].op)) {
        Step left = steps[static_cast<std::size_t>(start - 1)];
        for (int k = start; k < out; ++k)
          steps[static_cast<std::size_t>(k - 1)] = steps[static_cast<std::size_t>(k)];
        left.op = operandStep(letterOf(step.op), left.op, true);
        steps[static_cast<std::size_t>(out - 1)] = left;
        continue;
      }
    }
    steps[static_cast<std::size_t>(out++)] = step;
  }
  f.count = out;
}

// Turns x followed by its power to a number or a constant into one push, and notes whether ln|x|
// is needed, for those pushes or for x raised to the top.
void mergePowersOfVariable(PreparedFunction& f) {
  auto& steps = f.steps;
  int out = 0;
  for (int i = 0; i < f.count; ++i) {
    Step step = steps[static_cast<std::size_t>(i)];
    if (step.op == StepOp::PushVariable && i + 1 < f.count) {
      const Step& next = steps[static_cast<std::size_t>(i + 1)];
      if (next.op == StepOp::PowerNumber || next.op == StepOp::PowerConstant) {
        step = next;
        step.op = next.op == StepOp::PowerNumber ? StepOp::PushVariablePowerNumber
                                                 : StepOp::PushVariablePowerConstant;
        ++i;
      }
    }
    if (step.op == StepOp::PushVariablePowerNumber ||
        step.op == StepOp::PushVariablePowerConstant || step.op == StepOp::VariablePower)
      f.powersOfVariable = true;
    steps[static_cast<std::size_t>(out++)] = step;
  }
  f.count = out;
}

// ---- The prepared code cache of evaluateFunction ----

struct PreparedCache {
  std::array<char, kMaxCodeLength + 2> code{};
  std::size_t length = 0;
  bool valid = false;
  PreparedFunction prepared;
};

// One for each thread: the problems of a batch run are solved on threads of their own.
thread_local PreparedCache cache;

// Equal bytes, compared a word at a time: codes are short and this runs on every evaluation.
bool sameBytes(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t wa, wb;
    std::memcpy(&wa, a + i, 8);
    std::memcpy(&wb, b + i, 8);
    if (wa != wb) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

void prepareFunction(const Program& program, PreparedFunction& f) noexcept {
  const std::string& postfix = program.code;
  f.count = 0;
  f.powersOfVariable = false;
  int depth = 0;
  bool finished = false;
  auto emit = [&f](StepOp op) -> Step& {
    Step& step = f.steps[static_cast<std::size_t>(f.count++)];
    step = Step{};
    step.op = op;
    return step;
  };
  // A malformed code: evaluation reaching this point ends the program.
  auto stackError = [&]() {
    emit(StepOp::StackError);
    finished = true;
  };
  auto push = [&](StepOp op) -> Step* {
    if (depth == kEvalStackSize) {
      stackError();
      return nullptr;
    }
    ++depth;
    return &emit(op);
  };

  const std::size_t n = postfix.size();
  if (n > static_cast<std::size_t>(kMaxCodeLength + 1)) {  // no compiled code is this long
    stackError();
    return;
  }
  bool readingLiteral = false;
  char literal[kMaxCodeLength + 2];
  std::size_t literalLength = 0;
  for (std::size_t i = 0; i < n && !finished; ++i) {
    const auto b = static_cast<std::uint8_t>(postfix[i]);
    // A literal ends at the first byte that is not one of its characters, or with the code.
    if (readingLiteral) {
      const bool literalByte = isLiteralByte(b);
      if (literalByte) literal[literalLength++] = static_cast<char>(b);
      if (!literalByte || i == n - 1) {
        // The compiler has checked every literal; the status is not needed.
        Real value = 0;
        int status = 0;
        parseNumberText(std::string_view(literal, literalLength), value, status);
        readingLiteral = false;
        literalLength = 0;
        if (Step* step = push(StepOp::PushNumber)) step->value = value;
        if (finished) break;
      }
      if (literalByte) continue;
    }
    if (b == '_') {
      readingLiteral = true;
    } else if (b == 'Z') {
      push(StepOp::PushVariable);
    } else if (isConstantByte(b)) {
      if (Step* step = push(StepOp::PushConstant)) step->slot = static_cast<std::uint8_t>(b - 127);
    } else if (isBinaryOperator(b)) {
      if (depth < 2) {
        stackError();
        continue;
      }
      --depth;
      emit(kLetterSteps[b - 'A']);
    } else if (isOperatorLetter(b)) {
      if (depth < 1)
        stackError();
      else
        emit(kLetterSteps[b - 'A']);
    } else {
      stackError();  // no instruction
    }
  }
  if (!finished) {
    if (depth == 1)
      emit(StepOp::Finish);
    else
      stackError();
  }
  mergeOperands(f);
  mergePowersOfVariable(f);
  buildBlockGraph(f);
}

// The steps run by threaded dispatch (labels as values, a GCC and Clang extension): every step
// ends with its own jump to the next, which the processor predicts far better than the single
// jump of a switch. kLabels follows the order of StepOp.
// clang-format off: the dispatch table and its one-line steps read best as aligned columns.
Real evaluatePrepared(const PreparedFunction& f, const Problem& p, Real x, EvalError& err) {
  static void* const kLabels[] = {
      &&PushVariable,
      &&PushConstant,
      &&PushNumber,
      &&PushVariablePowerNumber,
      &&PushVariablePowerConstant,
      &&Add,
      &&Subtract,
      &&Multiply,
      &&Divide,
      &&Power,
      &&AddVariable,
      &&SubtractVariable,
      &&MultiplyVariable,
      &&DivideVariable,
      &&PowerVariable,
      &&AddConstant,
      &&SubtractConstant,
      &&MultiplyConstant,
      &&DivideConstant,
      &&PowerConstant,
      &&AddNumber,
      &&SubtractNumber,
      &&MultiplyNumber,
      &&DivideNumber,
      &&PowerNumber,
      &&VariableSubtract,
      &&VariableDivide,
      &&VariablePower,
      &&ConstantSubtract,
      &&ConstantDivide,
      &&ConstantPower,
      &&NumberSubtract,
      &&NumberDivide,
      &&NumberPower,
      &&Negate,
      &&Sqrt,
      &&Ln,
      &&Log,
      &&Exp,
      &&Sin,
      &&Cos,
      &&Tan,
      &&Asin,
      &&Acos,
      &&Atan,
      &&Sinh,
      &&Cosh,
      &&Tanh,
      &&Asinh,
      &&Acosh,
      &&Atanh,
      &&StackError,
      &&Finish,
  };
  static_assert(sizeof kLabels / sizeof kLabels[0] == static_cast<int>(StepOp::Finish) + 1);
#define VEXA_NEXT_STEP goto* kLabels[static_cast<int>((++s)->op)]

  err.clear();
  // The top entry is kept in `top`; the entries under it are below[0], below[-1], ... down to
  // stack[1] (stack[k] holds entry k - 1). prepareFunction has checked every depth.
  Real stack[kEvalStackSize + 1];
  Real* below = stack;
  Real top = 0;
  ops::Outcome o;
  const Real logOfX = f.powersOfVariable ? std::log(std::fabs(x)) : 0;
  const Constant* constants = p.constants.data();
  const Step* s = f.steps.data();
  goto* kLabels[static_cast<int>(s->op)];

PushVariable:
  *++below = top;
  top = x;
  VEXA_NEXT_STEP;
PushConstant:
  *++below = top;
  top = constants[s->slot].value;
  VEXA_NEXT_STEP;
PushNumber:
  *++below = top;
  top = s->value;
  VEXA_NEXT_STEP;
PushVariablePowerNumber:
  o = ops::powerByLogarithm(x, logOfX, s->value);
  if (o.failed) [[unlikely]]
    return failArgument(err, "pow", x, p);
  *++below = top;
  top = o.value;
  VEXA_NEXT_STEP;
PushVariablePowerConstant:
  o = ops::powerByLogarithm(x, logOfX, constants[s->slot].value);
  if (o.failed) [[unlikely]]
    return failArgument(err, "pow", x, p);
  *++below = top;
  top = o.value;
  VEXA_NEXT_STEP;

Add:
  if (!combine<'A'>(*below, top, top, err, p)) return 0;
  --below;
  VEXA_NEXT_STEP;
Subtract:
  if (!combine<'B'>(*below, top, top, err, p)) return 0;
  --below;
  VEXA_NEXT_STEP;
Multiply:
  if (!combine<'C'>(*below, top, top, err, p)) return 0;
  --below;
  VEXA_NEXT_STEP;
Divide:
  if (!combine<'D'>(*below, top, top, err, p)) return 0;
  --below;
  VEXA_NEXT_STEP;
Power:
  if (!combine<'E'>(*below, top, top, err, p)) return 0;
  --below;
  VEXA_NEXT_STEP;

AddVariable:
  if (!combine<'A'>(top, x, top, err, p)) return 0;
  VEXA_NEXT_STEP;
SubtractVariable:
  if (!combine<'B'>(top, x, top, err, p)) return 0;
  VEXA_NEXT_STEP;
MultiplyVariable:
  if (!combine<'C'>(top, x, top, err, p)) return 0;
  VEXA_NEXT_STEP;
DivideVariable:
  if (!combine<'D'>(top, x, top, err, p)) return 0;
  VEXA_NEXT_STEP;
PowerVariable:
  if (!combine<'E'>(top, x, top, err, p)) return 0;
  VEXA_NEXT_STEP;

AddConstant:
  if (!combine<'A'>(top, constants[s->slot].value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
SubtractConstant:
  if (!combine<'B'>(top, constants[s->slot].value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
MultiplyConstant:
  if (!combine<'C'>(top, constants[s->slot].value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
DivideConstant:
  if (!combine<'D'>(top, constants[s->slot].value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
PowerConstant:
  if (!combine<'E'>(top, constants[s->slot].value, top, err, p)) return 0;
  VEXA_NEXT_STEP;

AddNumber:
  if (!combine<'A'>(top, s->value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
SubtractNumber:
  if (!combine<'B'>(top, s->value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
MultiplyNumber:
  if (!combine<'C'>(top, s->value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
DivideNumber:
  if (!combine<'D'>(top, s->value, top, err, p)) return 0;
  VEXA_NEXT_STEP;
PowerNumber:
  if (!combine<'E'>(top, s->value, top, err, p)) return 0;
  VEXA_NEXT_STEP;

VariableSubtract:
  if (!combine<'B'>(x, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
VariableDivide:
  if (!combine<'D'>(x, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
VariablePower:
  o = ops::powerByLogarithm(x, logOfX, top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "pow", x, p);
  top = o.value;
  VEXA_NEXT_STEP;

ConstantSubtract:
  if (!combine<'B'>(constants[s->slot].value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
ConstantDivide:
  if (!combine<'D'>(constants[s->slot].value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
ConstantPower:
  if (!combine<'E'>(constants[s->slot].value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;

NumberSubtract:
  if (!combine<'B'>(s->value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
NumberDivide:
  if (!combine<'D'>(s->value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;
NumberPower:
  if (!combine<'E'>(s->value, top, top, err, p)) return 0;
  VEXA_NEXT_STEP;

Negate:
  top = ops::negate(top);
  VEXA_NEXT_STEP;
Sqrt:
  o = ops::squareRoot(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "sqrt", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Ln:
  o = ops::naturalLog(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "ln", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Log:
  o = ops::decimalLog(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "log", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Exp:
  o = ops::exponential(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "exp", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Sin:
  o = ops::sine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "sin", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Cos:
  o = ops::cosine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "cos", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Tan:
  o = ops::tangent(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "tan", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Asin:
  o = ops::arcSine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "asin", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Acos:
  o = ops::arcCosine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "acos", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Atan:
  o = ops::arcTangent(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "atan", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Sinh:
  o = ops::hyperbolicSine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "sinh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Cosh:
  o = ops::hyperbolicCosine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "cosh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Tanh:
  o = ops::hyperbolicTangent(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "tanh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Asinh:
  o = ops::inverseHyperbolicSine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "asinh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Acosh:
  o = ops::inverseHyperbolicCosine(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "acosh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;
Atanh:
  o = ops::inverseHyperbolicTangent(top);
  if (o.failed) [[unlikely]]
    return failArgument(err, "atanh", top, p);
  top = o.value;
  VEXA_NEXT_STEP;

StackError:
  fatalError(kStackError);
Finish:
  return top;
#undef VEXA_NEXT_STEP
}
// clang-format on

namespace {

// Decodes a code that is not the one in the cache, and keeps it there.
[[gnu::noinline]] void renewCache(const Program& program) {
  const std::size_t n = program.code.size();
  prepareFunction(program, cache.prepared);
  cache.valid = n <= cache.code.size();
  if (cache.valid) {
    std::memcpy(cache.code.data(), program.code.data(), n);
    cache.length = n;
  }
}

}  // namespace

const PreparedFunction& preparedFunction(const Program& program) {
  const std::size_t n = program.code.size();
  if (!cache.valid || n != cache.length || !sameBytes(cache.code.data(), program.code.data(), n))
    renewCache(program);
  return cache.prepared;
}

Real evaluateFunction(const Problem& p, const Program& program, Real x, EvalError& err) {
  return evaluatePrepared(preparedFunction(program), p, x, err);
}

Real evaluateFunction(const Program& program, Real x, EvalError& err) {
  return evaluateFunction(problem, program, x, err);
}

}  // namespace vexa::fit
