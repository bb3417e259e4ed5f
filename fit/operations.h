// The arithmetic of every operation of the postfix code, written once for the row evaluator and
// the block evaluator so that both compute the same bits. Each operation gives its result and
// whether it fails; which error text a failure becomes is the caller's business.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/real.h"
#include "core/real_format.h"

namespace vexa::fit::ops {

constexpr Real kPi = std::numbers::pi;
constexpr Real kExpLimit = 88;  // exp and powers stay below e^88, inside the range of Real

struct Outcome {
  Real value;
  bool failed;
};

// Beyond the range of Real, or not a number at all.
[[gnu::always_inline]] inline bool beyondReal(Real r) { return !(std::fabs(r) <= core::kRealMax); }

// ---- Binary operations: a is the left operand, b the right one ----

// + - * and / fail when the result leaves the range of Real ("!Overflow"); / also when b is 0
// ("!DivByZero").
[[gnu::always_inline]] inline Outcome add(Real a, Real b) {
  const Real r = a + b;
  return {r, beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome subtract(Real a, Real b) {
  const Real r = a - b;
  return {r, beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome multiply(Real a, Real b) {
  const Real r = a * b;
  return {r, beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome divide(Real a, Real b) {
  const Real r = a / b;
  return {r, b == 0 || beyondReal(r)};
}

// a ^ b: 0 for a = 0; otherwise e^(ln|a| * b), negated for a negative base and an odd b. Fails
// ("pow" with the base) when |ln|a| * b| is beyond 88 or not a number, and for a negative base
// with an exponent that is not whole. Every real beyond 2^52 is whole, and beyond 2^53 even.
// logOfA is ln|a|, worked out by the caller, who may share it between powers of the same a.
[[gnu::always_inline]] inline Outcome powerByLogarithm(Real a, Real logOfA, Real b) {
  if (a == 0) return {0, false};
  const Real product = logOfA * b;
  if (!(std::fabs(product) <= kExpLimit)) return {0, true};
  if (a > 0) return {std::exp(product), false};
  if (b != std::round(b)) return {0, true};
  const Real r = std::exp(product);
  return {std::fmod(b, 2) != 0 ? -r : r, false};
}
[[gnu::always_inline]] inline Outcome power(Real a, Real b) {
  if (a == 0) return {0, false};
  return powerByLogarithm(a, std::log(std::fabs(a)), b);
}

// ---- Functions of one argument: each fails, with its own word, where its argument is outside
// its domain or its result is not a real ----

[[gnu::always_inline]] inline Outcome checked(Real r) { return {r, beyondReal(r)}; }

[[gnu::always_inline]] inline Real negate(Real a) { return a == 0 ? 0 : -a; }  // 0 stays +0

[[gnu::always_inline]] inline Outcome squareRoot(Real a) {
  const Real r = std::sqrt(a);
  return {r, a < 0 || beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome naturalLog(Real a) {
  const Real r = std::log(a);
  return {r, a <= 0 || beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome decimalLog(Real a) {
  const Real r = std::log(a) / std::numbers::ln10;
  return {r, a <= 0 || beyondReal(r)};
}
// Below -88 the result is 0; above 88 it would leave the range of Real.
[[gnu::always_inline]] inline Outcome exponential(Real a) {
  const Real r = a < -kExpLimit ? 0 : std::exp(a);
  return {r, a > kExpLimit || beyondReal(r)};
}
[[gnu::always_inline]] inline Outcome sine(Real a) { return checked(std::sin(a)); }
[[gnu::always_inline]] inline Outcome cosine(Real a) { return checked(a == 0 ? 1 : std::cos(a)); }
[[gnu::always_inline]] inline Outcome tangent(Real a) { return checked(std::sin(a) / std::cos(a)); }
// By the arc tangent: asin(+-1) is +-pi/2 exactly as a * pi / 2.
[[gnu::always_inline]] inline Outcome arcSine(Real a) {
  const Real m = std::fabs(a);
  if (m == 1) return checked(a * kPi / 2);
  if (m < 1) return checked(std::atan(a / std::sqrt(1 - a * a)));
  return {0, true};
}
// By the arc tangent for every argument, so results lie in -pi/2..pi/2: acos(-1) is 0.
[[gnu::always_inline]] inline Outcome arcCosine(Real a) {
  if (a == 0) return {kPi / 2, false};
  if (std::fabs(a) > 1) return {0, true};
  return checked(std::atan(std::sqrt(1 - a * a) / a));
}
[[gnu::always_inline]] inline Outcome arcTangent(Real a) { return checked(std::atan(a)); }
[[gnu::always_inline]] inline Outcome hyperbolicSine(Real a) {
  return checked((std::exp(a) - std::exp(-a)) / 2);
}
[[gnu::always_inline]] inline Outcome hyperbolicCosine(Real a) {
  return checked((std::exp(a) + std::exp(-a)) / 2);
}
// Beyond 22 the quotient of the exponentials is +-1 to the last bit; taking that value there also
// keeps large arguments from overflowing the exponentials.
[[gnu::always_inline]] inline Outcome hyperbolicTangent(Real a) {
  if (std::fabs(a) > 22) return {a > 0 ? 1.0 : -1.0, false};
  const Real ea = std::exp(a);
  const Real eMinusA = std::exp(-a);
  return checked((ea - eMinusA) / (ea + eMinusA));
}
// ln(a + sqrt(a*a + 1)); a negative a as -asinh(-a), since a + sqrt(a*a + 1) loses its digits
// there and becomes 0 beyond about -1e8.
[[gnu::always_inline]] inline Outcome inverseHyperbolicSine(Real a) {
  const Real root = std::sqrt(a * a + 1);
  return checked(a >= 0 ? std::log(a + root) : -std::log(root - a));
}
[[gnu::always_inline]] inline Outcome inverseHyperbolicCosine(Real a) {
  if (a < 1) return {0, true};
  return checked(std::log(a + std::sqrt(a * a - 1)));
}
[[gnu::always_inline]] inline Outcome inverseHyperbolicTangent(Real a) {
  if (!(std::fabs(a) < 1)) return {0, true};
  return checked(std::log((1 + a) / (1 - a)) / 2);
}

// The operation of instruction letter op ('A'..'V') on a (and b, for 'A'..'E'), as the
// evaluators compute it.
inline Outcome scalar(std::uint8_t op, Real a, Real b) {
  switch (op) {
    case 'A': return add(a, b);
    case 'B': return subtract(a, b);
    case 'C': return multiply(a, b);
    case 'D': return divide(a, b);
    case 'E': return power(a, b);
    case 'F': return {negate(a), false};
    case 'G': return squareRoot(a);
    case 'H': return naturalLog(a);
    case 'I': return decimalLog(a);
    case 'J': return exponential(a);
    case 'K': return sine(a);
    case 'L': return cosine(a);
    case 'M': return tangent(a);
    case 'N': return arcSine(a);
    case 'O': return arcCosine(a);
    case 'P': return arcTangent(a);
    case 'Q': return hyperbolicSine(a);
    case 'R': return hyperbolicCosine(a);
    case 'S': return hyperbolicTangent(a);
    case 'T': return inverseHyperbolicSine(a);
    case 'U': return inverseHyperbolicCosine(a);
    case 'V': return inverseHyperbolicTangent(a);
    default: return {0, true};
  }
}

// ---- Two rows at once, for the block evaluator ----
// The operations that are single instructions, on pairs of reals (the vector types of GCC and
// Clang: one SSE2 register on x86-64). Each gives the bits of its one-row form above and ORs
// into `failed` a word whose sign bit is set in each row where that one fails. The checks work
// on the bit patterns, which compilers turn into plain vector instructions: the magnitude of a
// real beyond kRealMax, or of one that is not a number, has greater bits than kRealMax.
namespace paired {

using Reals = Real __attribute__((vector_size(2 * sizeof(Real))));
using Words = std::int64_t __attribute__((vector_size(2 * sizeof(Real))));

constexpr std::int64_t kMagnitude = 0x7fff'ffff'ffff'ffff;  // all but the sign
constexpr std::int64_t kRealMaxBits = std::bit_cast<std::int64_t>(core::kRealMax);

[[gnu::always_inline]] inline Words magnitudeBits(Reals r) {
  return std::bit_cast<Words>(r) & kMagnitude;
}
// Sign bit set where r lies beyond the range of Real or is not a number.
[[gnu::always_inline]] inline Words beyondReal(Reals r) { return kRealMaxBits - magnitudeBits(r); }
// Sign bit set where b is 0 or -0.
[[gnu::always_inline]] inline Words zero(Reals b) { return magnitudeBits(b) - 1; }

[[gnu::always_inline]] inline Reals add(Reals a, Reals b, Words& failed) {
  const Reals r = a + b;
  failed |= beyondReal(r);
  return r;
}
[[gnu::always_inline]] inline Reals subtract(Reals a, Reals b, Words& failed) {
  const Reals r = a - b;
  failed |= beyondReal(r);
  return r;
}
[[gnu::always_inline]] inline Reals multiply(Reals a, Reals b, Words& failed) {
  const Reals r = a * b;
  failed |= beyondReal(r);
  return r;
}
[[gnu::always_inline]] inline Reals divide(Reals a, Reals b, Words& failed) {
  const Reals r = a / b;
  failed |= zero(b) | beyondReal(r);
  return r;
}
[[gnu::always_inline]] inline Reals squareRoot(Reals a, Words& failed) {
  const Reals r = {std::sqrt(a[0]), std::sqrt(a[1])};  // a square root is exact in either form
  failed |= (a < 0) | beyondReal(r);
  return r;
}
// exponential's result from a and the library's e^a: 0 where a < -88, failing where a > 88 or
// the result is beyond the range of Real.
[[gnu::always_inline]] inline Reals exponentialRange(Reals a, Reals ea, Words& failed) {
  const Reals limit = {kExpLimit, kExpLimit};
  const Reals r = std::bit_cast<Reals>(std::bit_cast<Words>(ea) & ~(a < -limit));
  failed |= (a > limit) | beyondReal(r);
  return r;
}
[[gnu::always_inline]] inline Reals negate(Reals a) {
  return std::bit_cast<Reals>(std::bit_cast<Words>(-a) & (a != 0));  // 0 stays +0
}

}  // namespace paired

#if defined(__x86_64__)
// ---- Four rows at once, for processors with AVX2 ----
// The same + - * / and checks as the paired forms, on four reals, for the block evaluator's
// functions built for those instructions: only ever called from such functions.
namespace quads {

using Quads = Real __attribute__((vector_size(4 * sizeof(Real))));
using QuadWords = std::int64_t __attribute__((vector_size(4 * sizeof(Real))));

#define VEXA_QUADS [[gnu::target("avx2"), gnu::always_inline]] inline

// The builtin rather than std::bit_cast: nothing that takes or gives four reals may be left
// out of line, not even in a build without optimisation.
VEXA_QUADS QuadWords magnitudeBits(Quads r) {
  return __builtin_bit_cast(QuadWords, r) & paired::kMagnitude;
}
VEXA_QUADS QuadWords beyondReal(Quads r) { return paired::kRealMaxBits - magnitudeBits(r); }
VEXA_QUADS QuadWords zero(Quads b) { return magnitudeBits(b) - 1; }

VEXA_QUADS Quads add(Quads a, Quads b, QuadWords& failed) {
  const Quads r = a + b;
  failed |= beyondReal(r);
  return r;
}
VEXA_QUADS Quads subtract(Quads a, Quads b, QuadWords& failed) {
  const Quads r = a - b;
  failed |= beyondReal(r);
  return r;
}
VEXA_QUADS Quads multiply(Quads a, Quads b, QuadWords& failed) {
  const Quads r = a * b;
  failed |= beyondReal(r);
  return r;
}
VEXA_QUADS Quads divide(Quads a, Quads b, QuadWords& failed) {
  const Quads r = a / b;
  failed |= zero(b) | beyondReal(r);
  return r;
}

#undef VEXA_QUADS

}  // namespace quads
#endif

}  // namespace vexa::fit::ops
