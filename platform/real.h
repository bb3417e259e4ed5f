// The number type of every value of a problem (constants, data, ranges, tolerance): the
// machine's real, below every layer that computes with or shows one.
#pragma once

namespace vexa {

using Real = double;

}  // namespace vexa
