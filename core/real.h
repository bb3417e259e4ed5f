// The number type of every value of a problem (constants, data, ranges, tolerance): the
// machine's real, below every layer that computes with or shows one, and the range of the
// problem's reals.
#pragma once

namespace vexa::core {

using Real = double;

// The range of the problem's number type (a 6-byte real: 39-bit mantissa, exponent -128..126).
// Typed numbers and literals beyond kRealMax are refused; smaller than kRealMin become 0.
constexpr Real kRealMax = 0x1.fffffffffep126;  // about 1.7014118346e38
constexpr Real kRealMin = 0x1p-128;            // about 2.9387358771e-39

}  // namespace vexa::core

namespace vexa {

// Every layer writes the number type as Real.
using core::Real;

}  // namespace vexa
