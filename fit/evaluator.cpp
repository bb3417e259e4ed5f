// The expression evaluator. The postfix code is decoded once (prepareFunction) into steps with
// the literals converted, the stack depths checked and simple operands merged into their
// operators; evaluation then runs the steps with the checks and error texts of each operation.
#include "fit/evaluator.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "fit/compiler.h"
#include "fit/fatal_error.h"
#include "screen/real_format.h"

namespace vexa::fit {

EvalError evalError;

namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;

constexpr Real PI = std::numbers::pi;
constexpr Real EXP_LIMIT = 88;          // exp and powers stay below e^88, inside the range of Real
constexpr int MAX_WHOLE_EXPONENT = 16;  // literal exponents up to this are multiplied out
constexpr int BINARY_COUNT = 5;         // '+' '-' '*' '/' '^'

// The step of each operator letter 'A'..'V'. ORDER OP
constexpr StepOp kLetterSteps[OPERATOR_COUNT] = {
    StepOp::Add,  StepOp::Subtract, StepOp::Multiply, StepOp::Divide, StepOp::Power, StepOp::Negate,
    StepOp::Sqrt, StepOp::Ln,       StepOp::Log,      StepOp::Exp,    StepOp::Sin,   StepOp::Cos,
    StepOp::Tan,  StepOp::Asin,     StepOp::Acos,     StepOp::Atan,   StepOp::Sinh,  StepOp::Cosh,
    StepOp::Tanh, StepOp::Asinh,    StepOp::Acosh,    StepOp::Atanh,
};

// The word of each function's error text, 'G'..'V'.
constexpr std::string_view kFunctionWords[] = {
    "sqrt", "ln",   "log",  "exp",  "sin",  "cos",   "tan",   "asin",
    "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh", "atanh",
};

std::string_view wordOf(StepOp op) {
  return kFunctionWords[static_cast<int>(op) - static_cast<int>(StepOp::Sqrt)];
}

bool inRange(Real r) { return std::fabs(r) <= ui::REAL_MAX; }  // false for NaN as well

bool isSimplePush(StepOp op) {
  return op == StepOp::PushVariable || op == StepOp::PushConstant || op == StepOp::PushNumber;
}
bool isStackBinary(StepOp op) { return op >= StepOp::Add && op <= StepOp::Power; }
std::uint8_t letterOf(StepOp stackBinary) {
  return static_cast<std::uint8_t>('A' +
                                   (static_cast<int>(stackBinary) - static_cast<int>(StepOp::Add)));
}

// The step of binary operator `letter` whose other operand comes from the simple push `source`.
StepOp operandStep(std::uint8_t letter, StepOp source) {
  int kind = static_cast<int>(source) - static_cast<int>(StepOp::PushVariable);  // 0, 1, 2
  return static_cast<StepOp>(static_cast<int>(StepOp::AddVariable) + kind * BINARY_COUNT +
                             (letter - 'A'));
}

// How a step changes the depth of the stack.
int stackEffect(StepOp op) {
  if (isSimplePush(op) || op == StepOp::PushVariablePower) return 1;
  if (isStackBinary(op)) return -1;
  return 0;
}

// ---- Error texts: kept out of the loop, written without heap memory ----

[[gnu::cold, gnu::noinline]] void failDivision(EvalError& err) { err.append("!DivByZero"); }

[[gnu::cold, gnu::noinline]] void failOverflow(EvalError& err) { err.append("!Overflow"); }

[[gnu::cold, gnu::noinline]] Real failArgument(EvalError& err, std::string_view word, Real argument,
                                               const Problem& p) {
  err.append("!");
  err.append(word);
  err.append("(");
  err.append(ui::formatRealText(argument, 0, p.realFormat, true).view());
  err.append(")");
  return 0;
}

// ---- Powers ----

// a ^ b by the logarithm; false when the result would leave e^88 or a negative base has an
// exponent that is not whole.
bool powerByLogarithm(Real a, Real b, Real& result) {
  if (a == 0) {
    result = 0;
    return true;
  }
  Real logarithm = std::log(std::fabs(a));
  if (std::fabs(logarithm * b) > EXP_LIMIT) return false;
  if (a > 0) {
    result = std::exp(logarithm * b);
    return true;
  }
  // Every real beyond 2^52 is whole, and even beyond 2^53.
  if (b != std::round(b)) return false;
  result = std::exp(logarithm * b);
  if (std::fmod(b, 2) != 0) result = -result;
  return true;
}

// a ^ n by multiplication, for a whole n with |n| <= 16.
Real powerByProducts(Real a, int n) {
  const int m = n < 0 ? -n : n;
  Real result = 1;
  for (int k = 0; k < m; ++k) result *= a;
  return n < 0 ? 1 / result : result;
}

// a ^ step.whole: by products for bases whose power keeps well inside e^88, by the logarithm
// (which decides the limit exactly) for the others.
[[gnu::always_inline]] inline bool powerWhole(Real a, const Step& step, Real& result) {
  const Real magnitude = std::fabs(a);
  if (magnitude > step.low && magnitude < step.high) {
    result = step.whole == 2 ? a * a : powerByProducts(a, step.whole);
    return true;
  }
  return powerByLogarithm(a, step.value, result);
}

// Turns a literal pushed just before a power into the power's exponent when it is whole and
// small (false otherwise). Bases strictly between low and high keep |ln|a| * n| below 88 with
// a wide margin.
bool makeWholePower(Step& step) {
  const Real b = step.value;
  if (b != std::round(b) || std::fabs(b) > MAX_WHOLE_EXPONENT) return false;
  step.whole = static_cast<int>(b);
  step.op = StepOp::PowerWhole;
  if (step.whole == 0) {
    step.low = 0;
    step.high = HUGE_VAL;
  } else {
    Real limit = EXP_LIMIT / std::abs(step.whole);
    step.low = std::exp(-limit) * (1 + 1e-9);
    step.high = std::exp(limit) * (1 - 1e-9);
  }
  return true;
}

// A binary operation a OP b into r. False, with the error text written, when it fails.
template <char LETTER>
[[gnu::always_inline]] inline bool combine(Real a, Real b, Real& r, EvalError& err,
                                           const Problem& p) {
  if constexpr (LETTER == 'A') {
    r = a + b;
  } else if constexpr (LETTER == 'B') {
    r = a - b;
  } else if constexpr (LETTER == 'C') {
    r = a * b;
  } else if constexpr (LETTER == 'D') {
    if (b == 0) {
      failDivision(err);
      return false;
    }
    r = a / b;
  } else {
    if (powerByLogarithm(a, b, r)) return true;
    failArgument(err, "pow", a, p);
    return false;
  }
  if (inRange(r)) return true;
  failOverflow(err);
  return false;
}

// Merges simple pushes into the operators that take them. The pushed value is the right
// operand when the push comes right before the operator; it is the left operand of + or *
// when the push comes right before that operator's right operand, and + and * give the same
// value either way round.
void mergeOperands(PreparedFunction& f) {
  auto& steps = f.steps;
  int out = 0;
  for (int i = 0; i < f.count; ++i) {
    Step step = steps[static_cast<std::size_t>(i)];
    if (isStackBinary(step.op) && out > 0 &&
        isSimplePush(steps[static_cast<std::size_t>(out - 1)].op)) {
      Step& operand = steps[static_cast<std::size_t>(out - 1)];
      operand.op = operandStep(letterOf(step.op), operand.op);
      continue;
    }
    if ((step.op == StepOp::Add || step.op == StepOp::Multiply) && out > 0) {
      // Find where the right operand's steps begin.
      int start = out;
      int depth = 0;
      while (start > 0 && depth < 1)
        depth += stackEffect(steps[static_cast<std::size_t>(--start)].op);
      if (depth == 1 && start > 0 && isSimplePush(steps[static_cast<std::size_t>(start - 1)].op)) {
        Step left = steps[static_cast<std::size_t>(start - 1)];
        for (int k = start; k < out; ++k)
          steps[static_cast<std::size_t>(k - 1)] = steps[static_cast<std::size_t>(k)];
        left.op = operandStep(letterOf(step.op), left.op);
        steps[static_cast<std::size_t>(out - 1)] = left;
        continue;
      }
    }
    steps[static_cast<std::size_t>(out++)] = step;
  }
  f.count = out;
}

// ---- The prepared code cache of evaluateFunction ----

struct PreparedCache {
  std::array<char, MAX_CODE_LENGTH + 2> code{};
  std::size_t length = 0;
  bool valid = false;
  PreparedFunction prepared;
};

PreparedCache cache;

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

void prepareFunction(const CompiledFunction& postfix, PreparedFunction& f) noexcept {
  f.count = 0;
  int depth = 0;
  bool finished = false;
  auto emit = [&f](StepOp op) -> Step& {
    Step& step = f.steps[static_cast<std::size_t>(f.count++)];
    step = Step{};
    step.op = op;
    return step;
  };
  auto last = [&f](int back) -> Step& { return f.steps[static_cast<std::size_t>(f.count - back)]; };
  // A malformed code: evaluation reaching this point ends the program.
  auto stackError = [&]() {
    emit(StepOp::StackError);
    finished = true;
  };
  auto push = [&](StepOp op) -> Step* {
    if (depth == EVAL_STACK_SIZE) {
      stackError();
      return nullptr;
    }
    ++depth;
    return &emit(op);
  };

  const std::size_t n = postfix.size();
  if (n > static_cast<std::size_t>(MAX_CODE_LENGTH + 1)) {  // no compiled code is this long
    stackError();
    return;
  }
  bool readingLiteral = false;
  char literal[MAX_CODE_LENGTH + 2];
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
      if (b == 'E' && last(1).op == StepOp::PushNumber && makeWholePower(last(1))) {
        // The exponent, the literal just pushed, has become part of the power step; x raised
        // to it becomes a single push.
        if (last(2).op == StepOp::PushVariable) {
          last(2) = last(1);
          last(2).op = StepOp::PushVariablePower;
          --f.count;
        }
      } else {
        emit(kLetterSteps[b - 'A']);
      }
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
      &&PushVariablePower,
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
      &&PowerWhole,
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
  Real stack[EVAL_STACK_SIZE + 1];
  Real* below = stack;
  Real top = 0;
  Real r = 0;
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
PushVariablePower:
  if (!powerWhole(x, *s, r)) return failArgument(err, "pow", x, p);
  *++below = top;
  top = r;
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

PowerWhole:
  if (top != 0) {
    if (!powerWhole(top, *s, r)) return failArgument(err, "pow", top, p);
    top = r;
  }
  VEXA_NEXT_STEP;
Negate:
  top = top == 0 ? 0 : -top;
  VEXA_NEXT_STEP;

  // Functions of one argument compute r and go to `checked`.
Sqrt:
  if (top < 0) return failArgument(err, "sqrt", top, p);
  r = std::sqrt(top);
  goto checked;
Ln:
  if (top <= 0) return failArgument(err, "ln", top, p);
  r = std::log(top);
  goto checked;
Log:
  if (top <= 0) return failArgument(err, "log", top, p);
  r = std::log(top) / std::numbers::ln10;
  goto checked;
Exp:
  if (top < -EXP_LIMIT) {
    r = 0;
  } else {
    if (top > EXP_LIMIT) return failArgument(err, "exp", top, p);
    r = std::exp(top);
  }
  goto checked;
Sin:
  r = std::sin(top);
  goto checked;
Cos:
  r = top == 0 ? 1 : std::cos(top);
  goto checked;
Tan:
  r = std::sin(top) / std::cos(top);
  goto checked;
Asin:
  if (std::fabs(top) == 1)
    r = top * PI / 2;
  else if (std::fabs(top) < 1)
    r = std::atan(top / std::sqrt(1 - top * top));
  else
    return failArgument(err, "asin", top, p);
  goto checked;
Acos:
  // By the arc tangent for every argument: results lie in -pi/2..pi/2.
  if (top == 0)
    r = PI / 2;
  else if (std::fabs(top) > 1)
    return failArgument(err, "acos", top, p);
  else
    r = std::atan(std::sqrt(1 - top * top) / top);
  goto checked;
Atan:
  r = std::atan(top);
  goto checked;
Sinh:
  r = (std::exp(top) - std::exp(-top)) / 2;
  goto checked;
Cosh:
  r = (std::exp(top) + std::exp(-top)) / 2;
  goto checked;
Tanh:
  // Beyond 22 the quotient is 1 to the last bit, and its exponentials could overflow.
  if (std::fabs(top) > 22) {
    r = top > 0 ? 1 : -1;
  } else {
    const Real ea = std::exp(top);
    const Real eMinusA = std::exp(-top);
    r = (ea - eMinusA) / (ea + eMinusA);
  }
  goto checked;
Asinh : {
  // ln(a + sqrt(a*a + 1)); for a negative a as -asinh(-a), which loses no digits.
  const Real root = std::sqrt(top * top + 1);
  r = top >= 0 ? std::log(top + root) : -std::log(root - top);
  goto checked;
}
Acosh:
  if (top < 1) return failArgument(err, "acosh", top, p);
  r = std::log(top + std::sqrt(top * top - 1));
  goto checked;
Atanh:
  if (std::fabs(top) >= 1) return failArgument(err, "atanh", top, p);
  r = std::log((1 + top) / (1 - top)) / 2;
  goto checked;

checked:  // a function's result must be a real
  if (!inRange(r)) return failArgument(err, wordOf(s->op), top, p);
  top = r;
  VEXA_NEXT_STEP;

StackError:
  fatalError(STACK_ERROR);
Finish:
  return top;
#undef VEXA_NEXT_STEP
}
// clang-format on

namespace {

// Decodes a code that is not the one in the cache, and keeps it there.
[[gnu::noinline]] void renewCache(const CompiledFunction& postfix) {
  const std::size_t n = postfix.size();
  prepareFunction(postfix, cache.prepared);
  cache.valid = n <= cache.code.size();
  if (cache.valid) {
    std::memcpy(cache.code.data(), postfix.data(), n);
    cache.length = n;
  }
}

}  // namespace

Real evaluateFunction(const Problem& p, const CompiledFunction& postfix, Real x, EvalError& err) {
  const std::size_t n = postfix.size();
  if (!cache.valid || n != cache.length || !sameBytes(cache.code.data(), postfix.data(), n))
    renewCache(postfix);
  return evaluatePrepared(cache.prepared, p, x, err);
}

Real evaluateFunction(const CompiledFunction& postfix, Real x, EvalError& err) {
  return evaluateFunction(problem, postfix, x, err);
}

}  // namespace vexa::fit
