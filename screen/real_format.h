// How reals are shown: the display kind and decimals chosen on the main screen.
#pragma once

#include <cstdint>

namespace vexa::ui {

enum class RealKind : std::int16_t { Natural = 0, Scientific = 1, Auto = 2 };

struct RealFormat {
  RealKind kind = RealKind::Auto;  // display kind
  std::int16_t decimals = 4;       // decimal places; each kind uses them its own way
};

}  // namespace vexa::ui
