// Positions in the standard containers from the int the records count with (rows, slots,
// digits, pixels): the one conversion to std::size_t, in place of a cast at every subscript.
#pragma once

#include <cstddef>

namespace vexa::core {

// i, not negative, as a position or a count of the standard containers.
constexpr std::size_t index(int i) { return static_cast<std::size_t>(i); }

}  // namespace vexa::core
