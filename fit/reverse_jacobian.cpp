// The reverse pass. The decoded steps are first laid out as a tape: one entry per value the code
// makes, with its operands as earlier entries or as an operand that takes no entry (x, a
// constant, a number), and whether it depends on x and on a chosen constant. An operation met
// again on the same operands is the same entry, worked out once (its value is the same to the
// bit), and the derivative of a sine is read from the cosine of the same argument where the
// code has one, and the other way round. A block of rows then runs forward through the tape,
// keeping each entry's values and the partial derivatives of the operations of two operands;
// the backward walk adds each entry's adjoint times its partial derivatives into its operands'
// adjoints, and into the derivative of a chosen constant where the operand is one.
#include "fit/reverse_jacobian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fit/derivative_rules.h"

namespace vexa::fit {
namespace {

using StepOp = PreparedFunction::StepOp;
using Step = PreparedFunction::Step;

constexpr int kRows = kEvalBlockRows;

// What an entry takes: another entry's values, x, a constant or a number.
enum class Kind : std::uint8_t { Entry, X, Constant, Number };
struct Source {
  Kind kind = Kind::Number;
  int entry = -1;     // Kind::Entry
  int slot = 0;       // Kind::Constant: its slot, whose value is read at each call
  Real value = 0;     // Kind::Number
  int variable = -1;  // Kind::Constant: its index among the chosen constants, or -1

  bool operator==(const Source& o) const {
    return kind == o.kind && entry == o.entry && slot == o.slot &&
           std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(o.value);
  }
};

struct Entry {
  StepOp op = StepOp::Finish;
  int arity = 0;   // 0: the value of a; 1: the function op of a; 2: a OP b
  int letter = 0;  // arity 2: 0 for +, ... 4 for ^
  Source a, b;
  bool active = false;  // depends on a chosen constant
  bool perRow = false;  // depends on x
  int sibling = -1;     // sine, tangent: the cosine of a; cosine: its sine

  bool sameOperation(const Entry& o) const {
    return op == o.op && arity == o.arity && letter == o.letter && a == o.a &&
           (arity < 2 || b == o.b);
  }
};

struct Tape {
  std::vector<Entry> entries;
  int result = -1;
  bool valid = false;  // false for a code that is malformed before its end
};

bool activeSource(const Tape& t, const Source& s) {
  return s.kind == Kind::Entry ? t.entries[static_cast<std::size_t>(s.entry)].active
                               : s.variable >= 0;
}
bool perRowSource(const Tape& t, const Source& s) {
  return s.kind == Kind::Entry ? t.entries[static_cast<std::size_t>(s.entry)].perRow
                               : s.kind == Kind::X;
}

// The operand of a step that takes no entry: x (kind 0), its constant (1) or its number (2).
Source inlineSource(int kind, const Step& s, const GradientVariables& v) {
  if (kind == 0) return {Kind::X, -1, 0, 0, -1};
  if (kind == 1) return {Kind::Constant, -1, s.slot, 0, v.indexOfSlot[s.slot] - 1};
  return {Kind::Number, -1, 0, s.value, -1};
}

// The entry whose values give the derivative of the function entry e, or -1.
int siblingOf(const Tape& tape, const Entry& e) {
  StepOp partner;
  if (e.op == StepOp::Sin || e.op == StepOp::Tan)
    partner = StepOp::Cos;
  else if (e.op == StepOp::Cos)
    partner = StepOp::Sin;
  else
    return -1;
  for (std::size_t k = 0; k < tape.entries.size(); ++k)
    if (tape.entries[k].op == partner && tape.entries[k].a == e.a) return static_cast<int>(k);
  return -1;
}

void buildTape(const PreparedFunction& f, const GradientVariables& v, Tape& tape) {
  tape.entries.clear();
  tape.valid = false;
  int stack[kEvalStackSize];
  int depth = 0;
  auto add = [&](Entry e) {
    e.active = activeSource(tape, e.a) || (e.arity == 2 && activeSource(tape, e.b));
    e.perRow = perRowSource(tape, e.a) || (e.arity == 2 && perRowSource(tape, e.b));
    const auto same = std::find_if(tape.entries.begin(), tape.entries.end(),
                                   [&](const Entry& o) { return o.sameOperation(e); });
    if (same == tape.entries.end()) {
      tape.entries.push_back(e);
      stack[depth++] = static_cast<int>(tape.entries.size()) - 1;
    } else {
      stack[depth++] = static_cast<int>(same - tape.entries.begin());
    }
  };
  auto top = [&] { return Source{Kind::Entry, stack[--depth], 0, 0, -1}; };
  for (int i = 0; i < f.count; ++i) {
    const Step& s = f.steps[static_cast<std::size_t>(i)];
    const int op = static_cast<int>(s.op);
    Entry e;
    e.op = s.op;
    if (s.op <= StepOp::PushNumber) {
      e.a = inlineSource(op - static_cast<int>(StepOp::PushVariable), s, v);
    } else if (s.op == StepOp::PushVariablePowerNumber ||
               s.op == StepOp::PushVariablePowerConstant) {
      e.arity = 2, e.letter = 4;
      e.a = inlineSource(0, s, v);
      e.b = inlineSource(s.op == StepOp::PushVariablePowerNumber ? 2 : 1, s, v);
    } else if (s.op >= StepOp::Add && s.op <= StepOp::Power) {
      e.arity = 2, e.letter = op - static_cast<int>(StepOp::Add);
      e.b = top();
      e.a = top();
    } else if (s.op >= StepOp::AddVariable && s.op <= StepOp::PowerNumber) {
      const int index = op - static_cast<int>(StepOp::AddVariable);
      e.arity = 2, e.letter = index % 5;
      e.a = top();
      e.b = inlineSource(index / 5, s, v);
    } else if (s.op >= StepOp::VariableSubtract && s.op <= StepOp::NumberPower) {
      // The operators whose operands cannot change places: - / ^.
      constexpr int kLetters[3] = {1, 3, 4};
      const int index = op - static_cast<int>(StepOp::VariableSubtract);
      e.arity = 2, e.letter = kLetters[index % 3];
      e.b = top();
      e.a = inlineSource(index / 3, s, v);
    } else if (s.op >= StepOp::Negate && s.op <= StepOp::Atanh) {
      e.arity = 1;
      e.a = top();
    } else if (s.op == StepOp::Finish) {
      tape.result = stack[0];
      tape.valid = true;
      break;
    } else {
      return;  // StackError
    }
    add(e);
  }
  for (Entry& e : tape.entries)
    if (e.active) e.sibling = siblingOf(tape, e);
}

// The tape of the function last asked for, kept while the same code and constants come again
// (the polish asks for the derivatives of one function many times).
struct TapeCache {
  std::vector<Step> steps;
  std::vector<int> slots;
  Tape tape;

  const Tape& of(const PreparedFunction& f, const GradientVariables& v) {
    const auto sameStep = [](const Step& a, const Step& b) {
      return a.op == b.op && a.slot == b.slot &&
             std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
    };
    const bool same =
        std::equal(steps.begin(), steps.end(), f.steps.begin(), f.steps.begin() + f.count,
                   sameStep) &&
        std::equal(slots.begin(), slots.end(), v.slot.begin(), v.slot.begin() + v.count);
    if (!same) {
      steps.assign(f.steps.begin(), f.steps.begin() + f.count);
      slots.assign(v.slot.begin(), v.slot.begin() + v.count);
      buildTape(f, v, tape);
    }
    return tape;
  }
};
thread_local TapeCache tapeCache;

// The working rows of a block: for each entry its values, its two partial derivatives and its
// adjoint, kRows reals each.
struct Workspace {
  std::vector<Real> values, partialA, partialB, adjoint;
  void reserve(std::size_t entries) {
    const std::size_t size = entries * kRows;
    if (values.size() < size) {
      values.resize(size);
      partialA.resize(size);
      partialB.resize(size);
      adjoint.resize(size);
    }
  }
  static Real* rows(std::vector<Real>& of, int entry) {
    return of.data() + static_cast<std::ptrdiff_t>(entry) * kRows;
  }
};
thread_local Workspace workspace;

// An operand's rows, or (Same) the one value it has in every row.
struct Rows {
  const Real* values;
  Real operator[](int i) const { return values[i]; }
};
struct Same {
  Real value;
  Real operator[](int) const { return value; }
};

// Whether source s has one value for every row: a constant, a number, or an entry that does not
// depend on x (whose rows only the first of holds).
bool sameInEveryRow(const Tape& tape, const Source& s) {
  return s.kind == Kind::Entry ? !tape.entries[static_cast<std::size_t>(s.entry)].perRow
                               : s.kind != Kind::X;
}
Rows rowsOf(const Source& s, const Real* x) {
  return {s.kind == Kind::X ? x : Workspace::rows(workspace.values, s.entry)};
}
Same valueOf(const Source& s, const Problem& p) {
  if (s.kind == Kind::Entry) return {Workspace::rows(workspace.values, s.entry)[0]};
  return {s.kind == Kind::Constant ? p.constants[static_cast<std::size_t>(s.slot)].value : s.value};
}

// r[i] = a[i] LETTER b[i] with its partial derivatives, over `lanes` rows; false when a row fails.
template <int LETTER, class A, class B>
bool binaryRows(A a, B b, Real* r, Real* pa, Real* pb, int lanes) {
  bool failed = false;
  for (int i = 0; i < lanes; ++i) {
    const ops::Outcome o = rules::binaryOutcome(LETTER, a[i], b[i], pa[i], pb[i]);
    r[i] = o.value;
    failed |= o.failed;
  }
  return !failed;
}

// x ^ b with the ln|x| that the powers of x share, as the evaluator has it.
template <class B>
bool powerOfXRows(const Real* x, const Real* logOfX, B b, Real* r, Real* pa, Real* pb, int lanes) {
  bool failed = false;
  for (int i = 0; i < lanes; ++i) {
    const ops::Outcome o = ops::powerByLogarithm(x[i], logOfX[i], b[i]);
    rules::powerFactors(x[i], logOfX[i], b[i], o.value, pa[i], pb[i]);
    r[i] = o.value;
    failed |= o.failed;
  }
  return !failed;
}

// r[i] = OP(a[i]); false when a row fails.
template <StepOp OP>
bool unaryRows(const Real* a, Real* r, int lanes) {
  bool failed = false;
  for (int i = 0; i < lanes; ++i) {
    const ops::Outcome o = rules::unaryOutcome(OP, a[i]);
    r[i] = o.value;
    failed |= o.failed;
  }
  return !failed;
}

// The derivative of OP at a[i], whose value is r[i], into d.
template <StepOp OP>
void unaryDerivativeRows(const Real* a, const Real* r, Real* d, int lanes) {
  for (int i = 0; i < lanes; ++i) d[i] = rules::unaryDerivative(OP, a[i], r[i]);
}

template <StepOp OP>
bool unaryStep(bool values, const Real* a, Real* r, Real* d, int lanes) {
  if (values) return unaryRows<OP>(a, r, lanes);
  unaryDerivativeRows<OP>(a, r, d, lanes);
  return true;
}

// The values of function entry e (values true) or their derivatives into d.
bool unaryEntry(const Entry& e, bool values, const Real* a, Real* r, Real* d, int lanes) {
  switch (e.op) {
    case StepOp::Negate: return unaryStep<StepOp::Negate>(values, a, r, d, lanes);
    case StepOp::Sqrt: return unaryStep<StepOp::Sqrt>(values, a, r, d, lanes);
    case StepOp::Ln: return unaryStep<StepOp::Ln>(values, a, r, d, lanes);
    case StepOp::Log: return unaryStep<StepOp::Log>(values, a, r, d, lanes);
    case StepOp::Exp: return unaryStep<StepOp::Exp>(values, a, r, d, lanes);
    case StepOp::Sin: return unaryStep<StepOp::Sin>(values, a, r, d, lanes);
    case StepOp::Cos: return unaryStep<StepOp::Cos>(values, a, r, d, lanes);
    case StepOp::Tan: return unaryStep<StepOp::Tan>(values, a, r, d, lanes);
    case StepOp::Asin: return unaryStep<StepOp::Asin>(values, a, r, d, lanes);
    case StepOp::Acos: return unaryStep<StepOp::Acos>(values, a, r, d, lanes);
    case StepOp::Atan: return unaryStep<StepOp::Atan>(values, a, r, d, lanes);
    case StepOp::Sinh: return unaryStep<StepOp::Sinh>(values, a, r, d, lanes);
    case StepOp::Cosh: return unaryStep<StepOp::Cosh>(values, a, r, d, lanes);
    case StepOp::Tanh: return unaryStep<StepOp::Tanh>(values, a, r, d, lanes);
    case StepOp::Asinh: return unaryStep<StepOp::Asinh>(values, a, r, d, lanes);
    case StepOp::Acosh: return unaryStep<StepOp::Acosh>(values, a, r, d, lanes);
    default: return unaryStep<StepOp::Atanh>(values, a, r, d, lanes);
  }
}

template <class A, class B>
bool binaryLetter(int letter, A a, B b, Real* r, Real* pa, Real* pb, int lanes) {
  switch (letter) {
    case 0: return binaryRows<0>(a, b, r, pa, pb, lanes);
    case 1: return binaryRows<1>(a, b, r, pa, pb, lanes);
    case 2: return binaryRows<2>(a, b, r, pa, pb, lanes);
    case 3: return binaryRows<3>(a, b, r, pa, pb, lanes);
    default: return binaryRows<4>(a, b, r, pa, pb, lanes);
  }
}

// The values and partial derivatives of operator entry e over `lanes` rows.
bool binaryEntry(const Tape& tape, const Entry& e, const Problem& p, const Real* x,
                 const Real* logOfX, Real* r, Real* pa, Real* pb, int lanes) {
  const bool aSame = sameInEveryRow(tape, e.a), bSame = sameInEveryRow(tape, e.b);
  if (e.letter == 4 && e.a.kind == Kind::X && logOfX != nullptr)
    return bSame ? powerOfXRows(x, logOfX, valueOf(e.b, p), r, pa, pb, lanes)
                 : powerOfXRows(x, logOfX, rowsOf(e.b, x), r, pa, pb, lanes);
  if (aSame && bSame) return binaryLetter(e.letter, valueOf(e.a, p), valueOf(e.b, p), r, pa, pb, 1);
  if (aSame) return binaryLetter(e.letter, valueOf(e.a, p), rowsOf(e.b, x), r, pa, pb, lanes);
  if (bSame) return binaryLetter(e.letter, rowsOf(e.a, x), valueOf(e.b, p), r, pa, pb, lanes);
  return binaryLetter(e.letter, rowsOf(e.a, x), rowsOf(e.b, x), r, pa, pb, lanes);
}

// The forward walk over rows x[0 .. n-1]; false as soon as a row fails. An entry that does not
// depend on x is worked out once, into the first of its rows.
bool forward(const Tape& tape, const Problem& p, const Real* x, const Real* logOfX, int n) {
  for (std::size_t k = 0; k < tape.entries.size(); ++k) {
    const Entry& e = tape.entries[k];
    const int entry = static_cast<int>(k);
    Real* r = Workspace::rows(workspace.values, entry);
    const int lanes = e.perRow ? n : 1;
    bool ok = true;
    if (e.arity == 0) {
      if (e.perRow)
        std::copy_n(x, n, r);
      else
        r[0] = valueOf(e.a, p).value;
    } else if (e.arity == 1) {
      // A function's argument is always an entry of its own.
      ok = unaryEntry(e, true, Workspace::rows(workspace.values, e.a.entry), r, nullptr, lanes);
    } else {
      ok = binaryEntry(tape, e, p, x, logOfX, r, Workspace::rows(workspace.partialA, entry),
                       Workspace::rows(workspace.partialB, entry), lanes);
    }
    if (!ok) return false;
  }
  return true;
}

// The derivative of the function entry k by its argument, into its partialA rows (the first
// alone for an entry that does not depend on x).
void unaryPartials(const Tape& tape, int k, int n) {
  const Entry& e = tape.entries[static_cast<std::size_t>(k)];
  Real* d = Workspace::rows(workspace.partialA, k);
  const int lanes = e.perRow ? n : 1;
  if (e.sibling >= 0) {
    const Real* s = Workspace::rows(workspace.values, e.sibling);
    if (e.op == StepOp::Sin) {
      std::copy_n(s, lanes, d);
    } else if (e.op == StepOp::Cos) {
      for (int i = 0; i < lanes; ++i) d[i] = -s[i];
    } else {
      for (int i = 0; i < lanes; ++i) d[i] = 1 / (s[i] * s[i]);
    }
  } else {
    // A function's argument is always an entry of its own.
    unaryEntry(e, false, Workspace::rows(workspace.values, e.a.entry),
               Workspace::rows(workspace.values, k), d, lanes);
  }
}

// partial * g, where a zero factor or a zero adjoint passes on nothing: the product is taken as
// it comes, and only one that is not a number (0 times an infinite slope) looked at again.
inline Real term(Real c, Real d) {
  const Real t = c * d;
  return t != t && (c == 0 || d == 0) ? 0 : t;
}

// partial[i] * g[i] (as term has it) into into[i], added to what is there unless `first` (then
// it is written).
template <class P>
void carryRows(Real* into, P partial, const Real* g, int n, bool first) {
  const auto product = [&](int i) {
    const Real t = partial[i] * g[i];
    return t == t ? t : term(partial[i], g[i]);
  };
  if (first) {
    for (int i = 0; i < n; ++i) into[i] = product(i);
  } else {
    for (int i = 0; i < n; ++i) into[i] += product(i);
  }
}

// The adjoints of the backward walk: the rows of each entry's (those of an entry nothing has
// reached yet are not cleared, but written by the first that does) and the derivatives by the
// chosen constants.
struct Adjoints {
  const Tape& tape;
  int n;
  std::vector<bool>& reached;  // per entry
  Real (&gradient)[MAX_FIT_VARIABLES][kRows];
  std::array<bool, MAX_FIT_VARIABLES> gradientReached{};

  // The adjoint g times partial (1 when there is none; its first row alone when `same`) into
  // what source s is: an entry's adjoint or the derivative of a chosen constant.
  void carry(const Source& s, const Real* partial, bool same, const Real* g) {
    Real* into = nullptr;
    bool first = false;
    if (s.kind == Kind::Entry && tape.entries[static_cast<std::size_t>(s.entry)].active) {
      into = Workspace::rows(workspace.adjoint, s.entry);
      first = !reached[static_cast<std::size_t>(s.entry)];
      reached[static_cast<std::size_t>(s.entry)] = true;
    } else if (s.kind == Kind::Constant && s.variable >= 0) {
      into = gradient[s.variable];
      first = !gradientReached[static_cast<std::size_t>(s.variable)];
      gradientReached[static_cast<std::size_t>(s.variable)] = true;
    }
    if (into == nullptr) return;
    if (partial == nullptr) {
      carryRows(into, Same{1}, g, n, first);
    } else if (same) {
      carryRows(into, Same{partial[0]}, g, n, first);
    } else {
      carryRows(into, Rows{partial}, g, n, first);
    }
  }
};

// The backward walk: the derivatives of the result by the `variables` chosen constants for n
// rows; those of constants that nothing reaches are 0.
void backward(const Tape& tape, int n, int variables, Real (&gradient)[MAX_FIT_VARIABLES][kRows]) {
  thread_local std::vector<bool> reached;
  reached.assign(tape.entries.size(), false);
  Adjoints adjoints{tape, n, reached, gradient};
  if (tape.entries[static_cast<std::size_t>(tape.result)].active) {
    std::fill_n(Workspace::rows(workspace.adjoint, tape.result), n, 1);
    reached[static_cast<std::size_t>(tape.result)] = true;
  }
  for (int k = static_cast<int>(tape.entries.size()) - 1; k >= 0; --k) {
    const Entry& e = tape.entries[static_cast<std::size_t>(k)];
    if (!e.active || !reached[static_cast<std::size_t>(k)]) continue;
    const Real* g = Workspace::rows(workspace.adjoint, k);
    if (e.arity == 0) {
      adjoints.carry(e.a, nullptr, false, g);
      continue;
    }
    if (e.arity == 1) unaryPartials(tape, k, n);
    adjoints.carry(e.a, Workspace::rows(workspace.partialA, k), !e.perRow, g);
    if (e.arity == 2) adjoints.carry(e.b, Workspace::rows(workspace.partialB, k), !e.perRow, g);
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(variables); ++k)
    if (!adjoints.gradientReached[k]) std::fill(gradient[k], gradient[k] + n, 0);
}

}  // namespace

int reverseJacobian(const PreparedFunction& f, const Problem& p, const GradientVariables& v,
                    const DataPair* rows, int n, Real* value, Real* jacobian, int ld,
                    EvalError& err) {
  err.clear();
  const Tape& tape = tapeCache.of(f, v);
  if (tape.valid) workspace.reserve(tape.entries.size());
  Real gradient[MAX_FIT_VARIABLES][kRows];
  Real x[kRows], logOfX[kRows];
  for (int first = 0; first < n; first += kRows) {
    const int count = std::min(kRows, n - first);
    for (int i = 0; i < count; ++i) x[i] = rows[first + i].x;
    if (f.powersOfVariable)
      for (int i = 0; i < count; ++i) logOfX[i] = std::log(std::fabs(x[i]));
    if (tape.valid && forward(tape, p, x, f.powersOfVariable ? logOfX : nullptr, count)) {
      backward(tape, count, v.count, gradient);
      const Real* result = Workspace::rows(workspace.values, tape.result);
      if (tape.entries[static_cast<std::size_t>(tape.result)].perRow)
        std::copy_n(result, count, value + first);
      else
        std::fill_n(value + first, count, result[0]);
      for (int k = 0; k < v.count; ++k)
        std::copy_n(gradient[k], count, jacobian + static_cast<std::ptrdiff_t>(k) * ld + first);
      continue;
    }
    // Some row fails (or the code is malformed): row by row, as the evaluator finds it.
    for (int i = first; i < first + count; ++i) {
      Gradient g;
      value[i] = evaluateGradient(f, p, v, rows[i].x, g, err);
      if (!err.empty()) return i;
      for (int k = 0; k < v.count; ++k)
        jacobian[static_cast<std::ptrdiff_t>(k) * ld + i] = g[static_cast<std::size_t>(k)];
    }
  }
  return n;
}

}  // namespace vexa::fit
