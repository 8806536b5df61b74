// The double-double fast path of sin and cos, in the pieces that sin or cos
// alone (sin_cos.cpp) and both of one argument at once (sin_cos_pair.cpp)
// share. Each piece is always inlined: the common path then runs without a
// call.
//
// For finite |x| >= 2^-26 (below, sin x rounds to x and, from 2^-27 down,
// cos x to 1):
//  1. Reduce x = N·π/1024 + z, |z| <= π/2048 (a hair more), z = z_hi + z_lo:
//     Cody–Waite with π/1024 in three parts for |x| < 3200 (N < 2^20),
//     Payne–Hanek with an 8-word window of 2/π above. z is within 2^-104
//     absolute (Cody–Waite) or 2^-105·|z| (Payne–Hanek).
//  2. With a = (N mod 512)·π/1024 and the quadrant j = N div 512 (mod 4),
//     sin x or cos x is ±sin(a + z) or ±cos(a + z); the table holds sin a and
//     cos a to 2^-79, and sin(a+z) = S + C·z + S·(cos z - 1) + C·(sin z - z),
//     cos(a+z) = C - S·z + C·(cos z - 1) - S·(sin z - z): the first two terms
//     in double-double, the corrections (under 2^-18 of the result) in double.
//  3. Error of hi + lo against the exact value, relative: the corrections'
//     roundings (3 roundings of S·(cos z - 1) <= 2^-19.7·S, against a result of
//     at least S/2) give at most 2^-70.1; the table's 2^-79 doubled, z's
//     absolute error against a result of at least 2^-9.4, the dropped Taylor
//     terms and the double-double sums add under 2^-72. Where the result is
//     near z itself (a = 0, sin type, N != 0), z's error is relative only for
//     |z| >= 2^-24: smaller z go to the exact path. The rounding test takes
//     2^-67, eight times the bound, and sends about 2^-13 of all arguments to
//     the exact path.
#pragma once

#include <cstdint>

#include "host/crmath/sin_cos_double_double.h"
#include "host/crmath/sin_cos_internal.h"
#include "host/crmath/sin_cos_tables.h"

namespace varnholt::sincos {

struct Reduced {
  double hi, lo;  // z; hi + lo need not be normalised, |lo| < 2^-45
  int steps;      // N modulo 2048
};

inline constexpr double kCodyWaiteLimit = 3200;      // N < 2^20: N times a 33-bit part is exact
inline constexpr double kRoundToInteger = 0x1.8p52;  // adding it rounds |y| < 2^51 to an integer
// adding it rounds |z| < 2^15 to a multiple of 2^-36
inline constexpr double kRoundTo2m36 = 0x1.8p16;
inline constexpr double kSmallestRelativeZ = 0x1p-24;
inline constexpr double kFastPathBound = 0x1p-67;  // relative error allowed for the rounding test

// x - N·π/1024 for |x| < 3200, N the integer nearest x·1024/π (or one off, for
// an x·1024/π within 2^-40 of a half-integer). N·part1 and N·part2 are exact;
// t is exact (x and N·part1 share their binade, or N = 0); s carries its
// rounding error in e. What is lost: N·part3's rounding and N times the tail
// of π/1024 (2^-107 each), and low's rounding (2^-107).
[[gnu::always_inline]] inline Reduced reduce_cody_waite(double x) {
  const double n = (x * kStepsPerRadian + kRoundToInteger) - kRoundToInteger;
  const double t = x - n * kStepPart1;
  const DoubleDouble s = two_sum(t, -(n * kStepPart2));
  const double low = s.lo - n * kStepPart3;
  const auto steps = static_cast<int>(static_cast<long long>(n) & 2047);
  return {s.hi, low, steps};
}

// Payne–Hanek for 3200 <= |x| (sin_cos_reduction.cpp); *ok is false where too
// few bits of z remain. Hidden: called directly, not through the PLT.
Reduced reduce_payne_hanek(double x, bool* ok) VARNHOLT_SIN_COS_HIDDEN;

// Either reduction, by |x|; false when neither can give z (then the exact path
// decides). N = 0 (|x| <= π/2048) leaves z = x exactly. (The public functions
// make this choice themselves, to keep Payne–Hanek's call off their common
// path.)
[[gnu::always_inline]] inline bool reduce(double x, Reduced* r) {
  if (magnitude(x) < kCodyWaiteLimit) {
    *r = reduce_cody_waite(x);
    return true;
  }
  bool ok;
  *r = reduce_payne_hanek(x, &ok);
  return ok;
}

// Where sin(a + z) for a = 0 is about z itself and z's error is absolute, not
// relative, at N != 0: the fast path cannot vouch for that result.
[[gnu::always_inline]] inline bool sin_of_z_is_undecided(const Reduced& r, double x) {
  return (r.steps & 511) == 0 && magnitude(r.hi) < kSmallestRelativeZ &&
         magnitude(x) > kSmallestRelativeZ;
}

// What z brings to both sin(a + z) and cos(a + z): the corrections cos z - 1
// and sin z - z, and z split for the exact product B·z.
struct ZTerms {
  double cos_m1, sin_mz;
  double z1, z_rest;
};

[[gnu::always_inline]] inline ZTerms z_terms(const Reduced& r) {
  const double zh = r.hi;
  const double z2 = zh * zh;
  // cos z - 1 = -z²/2 + z⁴/24 - z⁶/720 with the -zh·zl of z²; the next term is
  // below 2^-84.
  double cos_m1 = z2 * (1.0 / 720);
  cos_m1 = 1.0 / 24 - cos_m1;
  cos_m1 = z2 * cos_m1;
  cos_m1 = cos_m1 - 0.5;
  cos_m1 = z2 * cos_m1;
  cos_m1 = cos_m1 - zh * r.lo;
  // sin z - z = -z³/6 + z⁵/120 - z⁷/5040; the next term is below 2^-95·|z|.
  double sin_mz = z2 * (1.0 / 5040);
  sin_mz = 1.0 / 120 - sin_mz;
  sin_mz = z2 * sin_mz;
  sin_mz = sin_mz - 1.0 / 6;
  sin_mz = z2 * sin_mz;
  sin_mz = zh * sin_mz;
  // z1 = zh rounded to a multiple of 2^-36 has at most 27 bits, a table hi 26,
  // so their product is exact; the rest of z is below 2^-36 and rounded once.
  const double z1 = (zh + kRoundTo2m36) - kRoundTo2m36;
  double z_rest = zh - z1;  // exact
  z_rest = z_rest + r.lo;
  return {cos_m1, sin_mz, z1, z_rest};
}

// A table value as its two parts and their rounded sum.
struct TableValue {
  double hi, lo, full;
};

// A + B·z + A·(cos z - 1) + B·(sin z - z) as a double-double hi + lo with
// |lo| <= ulp(hi)/2: sin(a + z) for (A, B) = (S, C), cos(a + z) for (C, -S).
[[gnu::always_inline]] inline DoubleDouble rotate(const TableValue& a, const TableValue& b,
                                                  const Reduced& r, const ZTerms& t) {
  const double bz_hi = b.hi * t.z1;  // exact
  double bz_lo = b.hi * t.z_rest;
  bz_lo = bz_lo + b.lo * r.hi;
  // |a.hi| >= |bz_hi| (or a.hi = 0): |A| >= sin(π/1024) > π/2048 >= |B·z|.
  const DoubleDouble y = fast_two_sum(a.hi, bz_hi);
  double correction = a.full * t.cos_m1 + b.full * t.sin_mz;
  correction = (a.lo + bz_lo) + correction;
  return fast_two_sum(y.hi, y.lo + correction);
}

// The rounding test of a result hi + lo of the fast path, a Fast2Sum's (so
// hi + lo rounds to hi), within B = kFastPathBound·|hi| of the exact value v:
// v surely rounds to hi when hi + (lo + e) and hi + (lo - e) both round to hi,
// e = 2B. (Each of lo ± e is off by at most 2^-53 of itself, far below e - B,
// so lo ± B lies strictly inside what rounds to hi; the sums' own rounding
// knows the gap on either side, half as wide below a power of two.) Rounding
// is monotonic and hi + lo rounds to hi, so the two sums lie on either side
// of hi: they are equal exactly when both are hi, and one compare suffices.
[[gnu::always_inline]] inline bool fast_result_rounds(const DoubleDouble& y) {
  // exact: a result that can pass is at least 2^-62 in magnitude
  const double e = y.hi * (2 * kFastPathBound);
  return y.hi + (y.lo + e) == y.hi + (y.lo - e);
}

// ±v with the sign bit of quadrant j's half turn: sin(x + π) = -sin x.
[[gnu::always_inline]] inline double in_quadrant(double v, int j) {
  return double_of(bits_of(v) ^ (static_cast<std::uint64_t>(j >> 1) << 63));
}

// The magnitude bits below which sin x rounds to x (2^-26) and cos x to 1
// (2^-27): sin x = x(1 - x²/6 + ...) is within 2^-53.6·|x| of x, nearer than
// the neighbouring doubles' midpoints (at 2^-54·|x| and more); 1 - cos x <
// 2^-55 is less than the 2^-54 to the midpoint below 1.
inline constexpr std::uint64_t kSinIsXBits = 0x3e50000000000000u;
inline constexpr std::uint64_t kCosIsOneBits = 0x3e40000000000000u;
inline constexpr std::uint64_t kMagnitudeBits = 0x7fffffffffffffffu;
inline constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000u;

// NaN for NaN (made quiet, payload kept) and ±Inf (the NaN with its sign bit
// set): the same bits on every platform, where a hardware operation would give
// its own default NaN.
inline double not_a_number(double x) {
  constexpr std::uint64_t kNegativeQuietNaN = 0xfff8000000000000u;
  const std::uint64_t u = bits_of(x);
  return double_of((u & 0x000fffffffffffffu) != 0 ? u | 0x0008000000000000u : kNegativeQuietNaN);
}

// The exact evaluation, counted for sin_cos_slow_path_count (sin_cos.cpp).
double exact_counted(double x, Function f) VARNHOLT_SIN_COS_HIDDEN;

}  // namespace varnholt::sincos
