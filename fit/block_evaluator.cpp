// The block evaluator. It runs the function's block graph (fit/block_graph.h): once per call
// the nodes that do not depend on x are worked out and every other node is given the places of
// its operands and of its rows; then each block of rows runs those nodes in order, each over
// every row of the block. Each node runs the arithmetic of fit/operations.h: the very functions
// the row evaluator calls (two rows at a time for + - * /, negation and square roots, four for
// + - * / where the processor has AVX2). A failing
// operation only notes that some row of the block failed; the block is then evaluated again row
// by row, which finds the first failing row and its text.
#include "fit/block_evaluator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "fit/operations.h"

namespace vexa::fit {
namespace {

using Source = BlockGraph::Source;
using Operand = BlockGraph::Operand;
using Node = BlockGraph::Node;
using Unary = ops::Outcome (*)(Real);
using Reals = ops::paired::Reals;
using Words = ops::paired::Words;

constexpr int kRows = kEvalBlockRows;
constexpr int kPair = 2;
static_assert(kRows % kPair == 0);

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A block of n rows is worked on in `lanes` = n rounded up to two pairs (the paired loops take
// two at a time); the spare lanes repeat the last row, so they fail only where that row fails.
using Lanes = Real[kRows];
int lanesOf(int rows) { return (rows + 2 * kPair - 1) / (2 * kPair) * (2 * kPair); }

// One per-row node as a call runs it: its kernel, its operands (rows, or the place of the one
// value every row shares) and its rows. The kernel returns whether some row failed.
struct RowStep;
using Kernel = bool (*)(const RowStep&, int lanes);
struct RowStep {
  Kernel run;
  const Real* a;
  const Real* b;
  Real* out;
};

// The working memory of one thread: x and ln|x| of the block, the rows of the per-row nodes,
// the values of the others, and the call's steps.
//
// A sum of squares keeps the residuals of one block (f - y, with y) and squares and adds them
// while the next block runs its first kernel that calls the library (an exponential, a
// power...): the additions depend one on the other, each waiting for the last, a relative
// residual's division takes its time too, and there the processor has time to spare. They
// keep their order: a block's residuals are added before the next block's are made.
struct Workspace {
  alignas(64) Lanes x;
  alignas(64) Lanes logOfX;
  alignas(64) Lanes rows[BlockGraph::kMaxBuffers];
  Real same[BlockGraph::kMaxNodes];
  RowStep steps[BlockGraph::kMaxNodes];
  int stepCount;
  bool powersOfVariable;
  bool positiveX;      // every x of the block is above 0
  const Real* result;  // the function's rows, or its one value
  bool resultPerRow;
  // A sum of squares: the data values of the blocks' rows and their standard deviations (when
  // weighted), for one block and the one before it in turn.
  alignas(64) Lanes data[2][2];
  Real* y;  // of the block being worked out
  Real* sigma;
  const Real* residualY;  // of the block whose residuals wait
  const Real* residualSigma;
  alignas(64) Lanes residual;  // the last block's f - y, not added yet
  int residualCount;
  bool weighted;            // each residual is divided by its row's standard deviation
  bool relative;            // the residuals are divided by y (where it is not 0)
  bool lastMakesResiduals;  // the function's last node writes the residuals itself
  Real sum;                 // what the squares are added to
};
// Without initialisers, so that no thread's use of it needs a guard.
thread_local Workspace workspace;

// Where a kernel adds the last block's squares: nowhere, or with residuals of one kind.
enum Side { kNoSide, kAbsoluteSide, kRelativeSide };

template <Side SIDE>
[[gnu::always_inline]] inline Real addSquare(Real sum, const Workspace& w, int i) {
  Real r = w.residual[i];
  if constexpr (SIDE == kRelativeSide) {
    const Real y = w.residualY[i];
    if (y != 0) r = r / y;
  }
  if (w.weighted) r = r / w.residualSigma[i];
  return sum + r * r;
}

// Adds the squares not added yet from index `from` on.
void addSquaresFrom(Workspace& w, int from) {
  Real sum = w.sum;
  if (w.relative)
    for (int i = from; i < w.residualCount; ++i) sum = addSquare<kRelativeSide>(sum, w, i);
  else
    for (int i = from; i < w.residualCount; ++i) sum = addSquare<kAbsoluteSide>(sum, w, i);
  w.sum = sum;
  w.residualCount = 0;
}

// row(i) for i = 0 .. lanes-1, the last block's squares added in the same loop unless SIDE is
// kNoSide.
template <Side SIDE, class Row>
[[gnu::always_inline]] inline void eachRowAdding(int lanes, Row row) {
  int i = 0;
  if constexpr (SIDE != kNoSide) {
    Workspace& w = workspace;
    Real sum = w.sum;
    for (const int both = std::min(lanes, w.residualCount); i < both; ++i) {
      row(i);
      sum = addSquare<SIDE>(sum, w, i);
    }
    w.sum = sum;
    addSquaresFrom(w, i);
  }
  for (; i < lanes; ++i) row(i);
}

Reals load(const Real* p) {
  Reals r;
  std::memcpy(&r, p, sizeof r);
  return r;
}
void store(Real* p, Reals r) { std::memcpy(p, &r, sizeof r); }

// Operand views for the row loops: one value per row, or one value for every row.
struct Rows {
  const Real* values;
  explicit Rows(const Real* p) : values(p) {}
  Real operator[](int i) const { return values[i]; }
  Reals pair(int i) const { return load(values + i); }
};
struct Same {
  Real value;
  explicit Same(const Real* p) : value(*p) {}
  Real operator[](int) const { return value; }
  Reals pair(int) const { return Reals{value, value}; }
};

// The binary operations: the paired form where there is one (on two rows, and on four for
// the functions built for AVX2), else the one-row form.
#if defined(__x86_64__)
#define VEXA_QUAD(OPERATION)                                                     \
  [[gnu::target("avx2"), gnu::always_inline]] static ops::quads::Quads quad(     \
      ops::quads::Quads a, ops::quads::Quads b, ops::quads::QuadWords& failed) { \
    return ops::quads::OPERATION(a, b, failed);                                  \
  }
#else
#define VEXA_QUAD(OPERATION)
#endif
struct Add {
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::add;
  VEXA_QUAD(add)
};
struct Subtract {
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::subtract;
  VEXA_QUAD(subtract)
};
struct Multiply {
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::multiply;
  VEXA_QUAD(multiply)
};
struct Divide {
  static constexpr bool paired = true;
  static constexpr auto pair = ops::paired::divide;
  VEXA_QUAD(divide)
};
#undef VEXA_QUAD
struct Power {
  static constexpr auto row = ops::power;
  static constexpr bool paired = false;
};

// ---- The kernels: one node over the lanes of a block ----

// out[i] = a[i] OP b[i]; out may be one of the operands' rows.
template <class OP, class Left, class Right>
bool binaryKernel(const RowStep& s, int lanes) {
  const Left a(s.a);
  const Right b(s.b);
  if constexpr (OP::paired) {
    Real* const out = s.out;
    Words failed = {0, 0}, failed2 = {0, 0};
    for (int i = 0; i < lanes; i += 2 * kPair) {
      const Reals r0 = OP::pair(a.pair(i), b.pair(i), failed);
      const Reals r1 = OP::pair(a.pair(i + kPair), b.pair(i + kPair), failed2);
      store(out + i, r0);
      store(out + i + kPair, r1);
    }
    failed |= failed2;
    return (failed[0] | failed[1]) < 0;
  } else {
    bool failed = false;
    for (int i = 0; i < lanes; ++i) {
      const ops::Outcome o = OP::row(a[i], b[i]);
      s.out[i] = o.value;
      failed |= o.failed;
    }
    return failed;
  }
}

// out[i] = x[i] ^ b[i], with ln|x[i]| worked out once for the block. Where every x is above 0
// (as a rule) that is e^(ln x * b), failing where |ln x * b| > 88, as powerByLogarithm has it.
template <class Exponent, Side SIDE = kNoSide>
bool powerOfVariableKernel(const RowStep& s, int lanes) {
  const Workspace& w = workspace;
  const Exponent b(s.b);
  Real* const out = s.out;
  bool failed = false;
  if (w.positiveX) {
    eachRowAdding<SIDE>(lanes, [&](int i) {
      const Real product = w.logOfX[i] * b[i];
      failed |= !(std::fabs(product) <= ops::kExpLimit);
      out[i] = std::exp(product);
    });
  } else {
    eachRowAdding<SIDE>(lanes, [&](int i) {
      const ops::Outcome o = ops::powerByLogarithm(w.x[i], w.logOfX[i], b[i]);
      out[i] = o.value;
      failed |= o.failed;
    });
  }
  return failed;
}

template <Unary OP, Side SIDE = kNoSide>
bool unaryKernel(const RowStep& s, int lanes) {
  bool failed = false;
  eachRowAdding<SIDE>(lanes, [&](int i) {
    const ops::Outcome o = OP(s.a[i]);
    s.out[i] = o.value;
    failed |= o.failed;
  });
  return failed;
}

// The exponential: the library's calls in a loop of their own, then its range and its checks
// two rows at a time (e^a where a < -88 is 0 whatever the call gave; a > 88 fails).
template <Side SIDE = kNoSide>
bool exponentialKernel(const RowStep& s, int lanes) {
  eachRowAdding<SIDE>(lanes, [&](int i) { s.out[i] = std::exp(s.a[i]); });
  Words failed = {0, 0};
  for (int i = 0; i < lanes; i += kPair)
    store(s.out + i, ops::paired::exponentialRange(load(s.a + i), load(s.out + i), failed));
  return (failed[0] | failed[1]) < 0;
}

bool negateKernel(const RowStep& s, int lanes) {
  for (int i = 0; i < lanes; i += kPair) store(s.out + i, ops::paired::negate(load(s.a + i)));
  return false;
}

bool squareRootKernel(const RowStep& s, int lanes) {
  Words failed = {0, 0};
  for (int i = 0; i < lanes; i += kPair)
    store(s.out + i, ops::paired::squareRoot(load(s.a + i), failed));
  return (failed[0] | failed[1]) < 0;
}

// The residuals of a block: f - y into the workspace, with y.
[[gnu::always_inline]] inline void storeResiduals(Workspace& w, int i, Reals value) {
  const Reals y = load(w.y + i);
  store(w.residual + i, value - y);
}

// The function's last node, a OP b, when a sum of squares needs only its residuals: they go to
// the workspace directly, once the last block's squares have been added.
template <class OP, class Left, class Right>
bool residualsKernel(const RowStep& s, int lanes) {
  Workspace& w = workspace;
  addSquaresFrom(w, 0);
  const Left a(s.a);
  const Right b(s.b);
  Words failed = {0, 0}, failed2 = {0, 0};
  for (int i = 0; i < lanes; i += 2 * kPair) {
    const Reals r0 = OP::pair(a.pair(i), b.pair(i), failed);
    const Reals r1 = OP::pair(a.pair(i + kPair), b.pair(i + kPair), failed2);
    storeResiduals(w, i, r0);
    storeResiduals(w, i + kPair, r1);
  }
  failed |= failed2;
  return (failed[0] | failed[1]) < 0;
}

// ---- Four rows an instruction, on processors with AVX2 ----
// The same kernels of + - * / and of the residuals, built for those instructions and chosen
// when the processor has them: the same operations on the same rows, so the same bits.
#if defined(__x86_64__)
#define VEXA_WIDE_ROWS 1
using ops::quads::Quads;
using ops::quads::QuadWords;

bool wideRowsWanted = true;

bool wideRows() { return wideRowsWanted && wideRowsAvailable(); }

template <class View>
[[gnu::target("avx2"), gnu::always_inline]] inline Quads quad(const View& v, int i) {
  if constexpr (std::is_same_v<View, Same>) {
    return Quads{v.value, v.value, v.value, v.value};
  } else {
    Quads r;
    std::memcpy(&r, v.values + i, sizeof r);
    return r;
  }
}
[[gnu::target("avx2"), gnu::always_inline]] inline void storeQuad(Real* p, Quads r) {
  std::memcpy(p, &r, sizeof r);
}
[[gnu::target("avx2"), gnu::always_inline]] inline bool anyFailed(QuadWords failed) {
  return (failed[0] | failed[1] | failed[2] | failed[3]) < 0;
}

template <class OP, class Left, class Right>
[[gnu::target("avx2")]] bool wideBinaryKernel(const RowStep& s, int lanes) {
  const Left a(s.a);
  const Right b(s.b);
  Real* const out = s.out;
  QuadWords failed = {0, 0, 0, 0};
  for (int i = 0; i < lanes; i += 4) storeQuad(out + i, OP::quad(quad(a, i), quad(b, i), failed));
  return anyFailed(failed);
}

template <class OP, class Left, class Right>
[[gnu::target("avx2")]] bool wideResidualsKernel(const RowStep& s, int lanes) {
  Workspace& w = workspace;
  addSquaresFrom(w, 0);
  const Left a(s.a);
  const Right b(s.b);
  const Rows y(w.y);
  QuadWords failed = {0, 0, 0, 0};
  for (int i = 0; i < lanes; i += 4)
    storeQuad(w.residual + i, OP::quad(quad(a, i), quad(b, i), failed) - quad(y, i));
  return anyFailed(failed);
}
#else
bool wideRows() { return false; }
#endif

// A kernel of two operands for each shape of them: KINDS::of<Left, Right>.
template <class OP>
struct BinaryKernels {
  template <class Left, class Right>
  static constexpr Kernel of = binaryKernel<OP, Left, Right>;
};
template <class OP>
struct ResidualsKernels {
  template <class Left, class Right>
  static constexpr Kernel of = residualsKernel<OP, Left, Right>;
};
#ifdef VEXA_WIDE_ROWS
template <class OP>
struct WideBinaryKernels {
  template <class Left, class Right>
  static constexpr Kernel of = wideBinaryKernel<OP, Left, Right>;
};
template <class OP>
struct WideResidualsKernels {
  template <class Left, class Right>
  static constexpr Kernel of = wideResidualsKernel<OP, Left, Right>;
};
#endif

// The one of KINDS for operands with rows (aRows, bRows) or one value, never both one value.
template <class KINDS>
Kernel forShapes(bool aRows, bool bRows) {
  if (aRows && bRows) return KINDS::template of<Rows, Rows>;
  if (aRows) return KINDS::template of<Rows, Same>;
  return KINDS::template of<Same, Rows>;
}

template <class OP>
Kernel residualsKernelFor(bool aRows, bool bRows) {
#ifdef VEXA_WIDE_ROWS
  if (wideRows()) return forShapes<WideResidualsKernels<OP>>(aRows, bRows);
#endif
  return forShapes<ResidualsKernels<OP>>(aRows, bRows);
}

Kernel residualsKernelFor(const Node& n, bool aRows, bool bRows) {
  switch (n.op) {
    case 'A': return residualsKernelFor<Add>(aRows, bRows);
    case 'B': return residualsKernelFor<Subtract>(aRows, bRows);
    case 'C': return residualsKernelFor<Multiply>(aRows, bRows);
    default: return residualsKernelFor<Divide>(aRows, bRows);
  }
}

template <class OP>
Kernel binaryKernelFor(bool aRows, bool bRows) {
#ifdef VEXA_WIDE_ROWS
  if constexpr (OP::paired)
    if (wideRows()) return forShapes<WideBinaryKernels<OP>>(aRows, bRows);
#endif
  return forShapes<BinaryKernels<OP>>(aRows, bRows);
}

// The kernels of the functions that call the library, adding the squares as SIDE says.
template <Side SIDE>
Kernel libraryKernelFor(const Node& n, bool bRows) {
  switch (n.op) {
    case 'E': return bRows ? powerOfVariableKernel<Rows, SIDE> : powerOfVariableKernel<Same, SIDE>;
    case 'H': return unaryKernel<ops::naturalLog, SIDE>;
    case 'I': return unaryKernel<ops::decimalLog, SIDE>;
    case 'J': return exponentialKernel<SIDE>;
    case 'K': return unaryKernel<ops::sine, SIDE>;
    case 'L': return unaryKernel<ops::cosine, SIDE>;
    case 'M': return unaryKernel<ops::tangent, SIDE>;
    case 'N': return unaryKernel<ops::arcSine, SIDE>;
    case 'O': return unaryKernel<ops::arcCosine, SIDE>;
    case 'P': return unaryKernel<ops::arcTangent, SIDE>;
    case 'Q': return unaryKernel<ops::hyperbolicSine, SIDE>;
    case 'R': return unaryKernel<ops::hyperbolicCosine, SIDE>;
    case 'S': return unaryKernel<ops::hyperbolicTangent, SIDE>;
    case 'T': return unaryKernel<ops::inverseHyperbolicSine, SIDE>;
    case 'U': return unaryKernel<ops::inverseHyperbolicCosine, SIDE>;
    default: return unaryKernel<ops::inverseHyperbolicTangent, SIDE>;
  }
}

// Whether a per-row node's kernel calls the library: x to a power, the functions but sqrt.
bool callsLibrary(const Node& n) {
  return (n.op == 'E' && n.a.source == Source::Variable) || (n.op >= 'H' && n.op <= 'V');
}

// The kernel of a per-row node whose operands have rows (aRows, bRows) or one value; side: how
// the kernel adds the squares (callsLibrary(n) only).
Kernel kernelFor(const Node& n, bool aRows, bool bRows, Side side) {
  if (callsLibrary(n)) {
    switch (side) {
      case kNoSide: return libraryKernelFor<kNoSide>(n, bRows);
      case kAbsoluteSide: return libraryKernelFor<kAbsoluteSide>(n, bRows);
      case kRelativeSide: return libraryKernelFor<kRelativeSide>(n, bRows);
    }
  }
  switch (n.op) {
    case 'A': return binaryKernelFor<Add>(aRows, bRows);
    case 'B': return binaryKernelFor<Subtract>(aRows, bRows);
    case 'C': return binaryKernelFor<Multiply>(aRows, bRows);
    case 'D': return binaryKernelFor<Divide>(aRows, bRows);
    case 'E': return binaryKernelFor<Power>(aRows, bRows);
    case 'F': return negateKernel;
    default: return squareRootKernel;
  }
}

// ---- A call ----

// Works out the nodes that are the same in every row with p's constants and lays out the
// per-row nodes' steps. For a sum of squares (sums, with the residuals of kind), the first
// kernel that calls the library adds the last block's squares, and a last node of + - * or /
// makes the block's residuals. False when one of those nodes fails, or the code is malformed:
// every row then fails (or reaches the malformed place), and the rows go to the row evaluator.
bool startCall(const PreparedFunction& f, const Problem& p, bool sums,
               Residuals kind = Residuals::Absolute) {
  const BlockGraph& g = f.graph;
  if (g.rowsOnly) return false;
  Workspace& w = workspace;
  const Constant* constants = p.constants.data();
  auto perRow = [&g](Operand o) {
    return o.source == Source::Variable ||
           (o.source == Source::Node && g.nodes[at(o.index)].perRow);
  };
  auto place = [&](Operand o) -> const Real* {
    switch (o.source) {
      case Source::Node: {
        const Node& n = g.nodes[at(o.index)];
        return n.perRow ? w.rows[n.buffer] : &w.same[o.index];
      }
      case Source::Variable: return w.x;
      case Source::Constant: return &constants[o.index].value;
      case Source::Number: break;
    }
    return &g.numbers[at(o.index)];
  };
  w.stepCount = 0;
  w.lastMakesResiduals = false;
  w.relative = kind == Residuals::Relative;
  const Side side = !sums ? kNoSide : w.relative ? kRelativeSide : kAbsoluteSide;
  bool adding = sums;
  for (int i = 0; i < g.nodeCount; ++i) {
    const Node& n = g.nodes[at(i)];
    if (n.op == 0) continue;  // worked out for the search already
    if (n.perRow) {
      const bool adds = adding && callsLibrary(n);
      adding = adding && !adds;
      Kernel kernel = kernelFor(n, perRow(n.a), perRow(n.b), adds ? side : kNoSide);
      const bool last = g.result == Operand{Source::Node, static_cast<std::uint16_t>(i)};
      if (sums && last && n.op >= 'A' && n.op <= 'D') {
        kernel = residualsKernelFor(n, perRow(n.a), perRow(n.b));
        w.lastMakesResiduals = true;
      }
      w.steps[w.stepCount++] = {kernel, place(n.a), place(n.b), w.rows[n.buffer]};
      continue;
    }
    const ops::Outcome o = ops::scalar(n.op, *place(n.a), isBinaryOperator(n.op) ? *place(n.b) : 0);
    if (o.failed) return false;
    w.same[i] = o.value;
  }
  w.powersOfVariable = g.powersOfVariable;
  w.result = place(g.result);
  w.resultPerRow = perRow(g.result);
  return true;
}

// Pads the block's x (and, for a sum of squares, its data), rows 0 .. n-1 written already, to
// its lanes.
int padX(int n, bool data) {
  const int lanes = lanesOf(n);
  Workspace& w = workspace;
  std::fill(w.x + n, w.x + lanes, w.x[n - 1]);
  if (data) std::fill(w.y + n, w.y + lanes, w.y[n - 1]);
  if (data && w.weighted) std::fill(w.sigma + n, w.sigma + lanes, w.sigma[n - 1]);
  return lanes;
}

// Runs the call's steps over the block's x. False as soon as some row fails.
bool runBlock(int lanes) {
  Workspace& w = workspace;
  if (w.powersOfVariable) {
    bool positive = true;
    for (int i = 0; i < lanes; ++i) {
      w.logOfX[i] = std::log(std::fabs(w.x[i]));
      positive &= w.x[i] > 0;
    }
    w.positiveX = positive;
  }
  for (int k = 0; k < w.stepCount; ++k)
    if (w.steps[k].run(w.steps[k], lanes)) return false;
  return true;
}

// The residuals of the block into the workspace, from the function's values.
void makeResiduals(Workspace& w, int lanes) {
  if (w.lastMakesResiduals) return;
  if (w.resultPerRow) {
    for (int i = 0; i < lanes; i += kPair) storeResiduals(w, i, load(w.result + i));
  } else {
    const Reals value = {*w.result, *w.result};
    for (int i = 0; i < lanes; i += kPair) storeResiduals(w, i, value);
  }
}

}  // namespace

bool wideRowsAvailable() {
#ifdef VEXA_WIDE_ROWS
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

void useWideRows([[maybe_unused]] bool use) {
#ifdef VEXA_WIDE_ROWS
  wideRowsWanted = use;
#endif
}

int evaluateRows(const PreparedFunction& f, const Problem& p, const Real* x, Real* y, int n,
                 EvalError& err) {
  err.clear();
  const bool blocks = n > 0 && startCall(f, p, false);
  Workspace& w = workspace;
  for (int start = 0; start < n; start += kRows) {
    const int rows = std::min(kRows, n - start);
    if (blocks) {
      std::copy_n(x + start, rows, w.x);
      if (runBlock(padX(rows, false))) {
        if (w.resultPerRow)
          std::copy_n(w.result, rows, y + start);
        else
          std::fill_n(y + start, rows, *w.result);
        continue;
      }
    }
    for (int i = start; i < start + rows; ++i) {
      y[i] = evaluatePrepared(f, p, x[i], err);
      if (!err.empty()) return i;
    }
  }
  return n;
}

int evaluateRows(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                 EvalError& err) {
  return evaluateRows(preparedFunction(program), p, x, y, n, err);
}

void evaluateEveryRow(const Problem& p, const Program& program, const Real* x, Real* y, int n,
                      std::vector<RowFailure>& failures) {
  failures.clear();
  const PreparedFunction& f = preparedFunction(program);
  EvalError err;
  for (int start = 0; start < n;) {
    const int failed = start + evaluateRows(f, p, x + start, y + start, n - start, err);
    if (failed == n) break;
    failures.push_back({failed, err});
    start = failed + 1;
  }
}

Real sumOfSquares(const PreparedFunction& f, const Problem& p, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma) {
  err.clear();
  Workspace& w = workspace;
  w.sum = 0;
  w.residualCount = 0;
  w.weighted = sigma != nullptr;
  const bool blocks = n > 0 && startCall(f, p, true, kind);
  for (int start = 0; start < n; start += kRows) {
    const int count = std::min(kRows, n - start);
    const DataPair* pairs = rows + start;
    const Real* sigmas = sigma == nullptr ? nullptr : sigma + start;
    if (blocks) {
      // The data of this block where the data of the block before it are not.
      const int turn = start / kRows % 2;
      w.y = w.data[turn][0];
      w.sigma = w.data[turn][1];
      int i = 0;
      for (; i + kPair <= count; i += kPair) {
        const Reals first = load(&pairs[i].x), second = load(&pairs[i + 1].x);
        store(w.x + i, Reals{first[0], second[0]});
        store(w.y + i, Reals{first[1], second[1]});
      }
      for (; i < count; ++i) {
        w.x[i] = pairs[i].x;
        w.y[i] = pairs[i].y;
      }
      if (sigmas != nullptr) std::copy_n(sigmas, count, w.sigma);
      const int lanes = padX(count, true);
      const bool ran = runBlock(lanes);
      addSquaresFrom(w, 0);  // those no kernel of the block added
      if (ran) {
        makeResiduals(w, lanes);
        w.residualY = w.y;
        w.residualSigma = w.sigma;
        w.residualCount = count;
        continue;
      }
    }
    // Added in row order, as the loop over the rows adds them.
    for (int i = 0; i < count; ++i) {
      const Real value = evaluatePrepared(f, p, pairs[i].x, err);
      if (!err.empty()) return w.sum;
      const Real r = sigmas == nullptr ? residual(value, pairs[i].y, kind)
                                       : residual(value, pairs[i].y, kind, sigmas[i]);
      w.sum = w.sum + r * r;
    }
  }
  addSquaresFrom(w, 0);
  return w.sum;
}

Real sumOfSquares(const Problem& p, const Program& program, const DataPair* rows, int n,
                  Residuals kind, EvalError& err, const Real* sigma) {
  return sumOfSquares(preparedFunction(program), p, rows, n, kind, err, sigma);
}

}  // namespace vexa::fit
