// The number type of every value of a problem: constants, data, ranges, tolerance.
#pragma once

namespace vexa {

using Real = double;

}  // namespace vexa
