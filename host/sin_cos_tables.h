// The constants of the host's sin and cos (generated into sin_cos_tables.cpp).
#pragma once

#include <cstdint>

namespace varnholt::sincos {

inline constexpr int kTwoOverPiWords = 64;
inline constexpr int kHalfPiWords = 24;
inline constexpr int kSinCosTableSize = 512;

extern const std::uint32_t kTwoOverPi[kTwoOverPiWords];
extern const std::uint32_t kHalfPi[kHalfPiWords];
extern const double kStepPart1, kStepPart2, kStepPart3;
extern const double kStepsPerRadian, kStepHi, kStepLo;
// sin a and cos a, a = i·π/1024, as {sin hi, sin lo, cos hi, cos lo}.
extern const double kSinCosTable[kSinCosTableSize][4];

}  // namespace varnholt::sincos
