// What a fuzz target checks of its result: a broken check stops the run where it is, so the
// fuzzer keeps the input that broke it.
#pragma once

namespace vexa::fuzz {

inline void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace vexa::fuzz
