// The constants of the host's sin and cos (generated into sin_cos_tables.cpp).
#pragma once

#include <cstdint>

// Hidden where the platform has the attribute, so the host's own code reads the
// tables straight from their addresses, not through the symbol table (the
// fast path would load five of their addresses from the GOT on every call).
// A Windows DLL's own files reach their globals directly anyway.
#ifdef _WIN32
#define VARNHOLT_SIN_COS_HIDDEN
#else
#define VARNHOLT_SIN_COS_HIDDEN __attribute__((visibility("hidden")))
#endif

namespace varnholt::sincos {

inline constexpr int kTwoOverPiWords = 64;
inline constexpr int kHalfPiWords = 24;
inline constexpr int kSinCosTableSize = 512;

extern const std::uint32_t kTwoOverPi[kTwoOverPiWords] VARNHOLT_SIN_COS_HIDDEN;
extern const std::uint32_t kHalfPi[kHalfPiWords] VARNHOLT_SIN_COS_HIDDEN;
extern const double kStepPart1 VARNHOLT_SIN_COS_HIDDEN, kStepPart2 VARNHOLT_SIN_COS_HIDDEN,
    kStepPart3 VARNHOLT_SIN_COS_HIDDEN;
extern const double kStepsPerRadian VARNHOLT_SIN_COS_HIDDEN, kStepHi VARNHOLT_SIN_COS_HIDDEN,
    kStepLo VARNHOLT_SIN_COS_HIDDEN;
// sin a and cos a, a = i·π/1024, as {sin hi, sin lo, cos hi, cos lo}.
extern const double kSinCosTable[kSinCosTableSize][4] VARNHOLT_SIN_COS_HIDDEN;

}  // namespace varnholt::sincos
