#pragma once
// Rounding of every value the quiz files and movies store as "rounded": halves go to the even
// neighbour (2.5 -> 2, 3.5 -> 4), so numbers agree with those already in existing project files.

#include <cmath>
#include <cstdint>

namespace zv {

inline std::int64_t RoundHalfEven(double x) {
  return static_cast<std::int64_t>(std::nearbyint(x));  // the default FE_TONEAREST mode rounds half to even
}

}  // namespace zv
