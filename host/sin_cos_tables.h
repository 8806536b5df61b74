// The constants of the host's sin and cos (generated into sin_cos_tables.cpp).
#pragma once

#include <cstdint>

namespace varnholt::sincos {

inline constexpr int kTwoOverPiWords = 64;
inline constexpr int kHalfPiWords = 24;
inline constexpr int kSinCosTableSize = 512;

struct SinCosEntry {
  double sin_hi, sin_lo, cos_hi, cos_lo;
};

extern const std::uint32_t kTwoOverPi[kTwoOverPiWords];
extern const std::uint32_t kHalfPi[kHalfPiWords];
extern const double kStepPart1, kStepPart2, kStepPart3;
extern const double kStepsPerRadian, kStepHi, kStepLo;
extern const SinCosEntry kSinCosTable[kSinCosTableSize];

}  // namespace varnholt::sincos
