// sin and cos: a double-double evaluation with a proven error bound, and the
// exact multi-word one (sin_cos_exact.cpp) for the few arguments whose rounding
// that bound leaves open.
//
// Fast path, for finite |x| >= 2^-26 (below, sin x rounds to x and, from 2^-27
// down, cos x to 1):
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
#include "host/sin_cos.h"

#include <atomic>
#include <bit>
#include <cstdint>

#include "host/sin_cos_internal.h"
#include "host/sin_cos_reduction.h"
#include "host/sin_cos_tables.h"

namespace varnholt {

namespace sincos {
namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000u;

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }
double double_of(std::uint64_t u) { return std::bit_cast<double>(u); }

double magnitude(double x) { return double_of(bits_of(x) & ~kSignBit); }

struct DoubleDouble {
  double hi, lo;
};

// Knuth's TwoSum: hi + lo = a + b exactly, hi = a + b rounded.
DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Dekker's Fast2Sum, for |a| >= |b| (or a = 0).
DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  const double e = b - (s - a);
  return {s, e};
}

// Dekker's product: hi + lo = a·b exactly (no FMA, so no platform's own fma
// decides a bit). Exact while the partial products neither overflow nor
// underflow, as for every operand here.
DoubleDouble two_product(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double ca = kSplitter * a;
  const double a_hi = ca - (ca - a);
  const double a_lo = a - a_hi;
  const double cb = kSplitter * b;
  const double b_hi = cb - (cb - b);
  const double b_lo = b - b_hi;
  const double p = a * b;
  const double e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
  return {p, e};
}

struct Reduced {
  double hi, lo;  // z; hi + lo need not be normalised, |lo| < 2^-45
  int steps;      // N modulo 2048
};

constexpr double kCodyWaiteLimit = 3200;  // N < 2^20: N times a 33-bit part is exact
constexpr double kRoundToInteger = 0x1.8p52;  // adding it rounds |y| < 2^51 to an integer
constexpr double kRoundTo2m36 = 0x1.8p16;  // adding it rounds |z| < 2^15 to a multiple of 2^-36
constexpr double kSmallestRelativeZ = 0x1p-24;
constexpr double kFastPathBound = 0x1p-67;  // relative error allowed for the rounding test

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

// Payne–Hanek for 3200 <= |x|: |x|·2/π = j + f with f to 224 bits (off by
// under 2^-139), N = 512·j + round(512·f) and z = (512·f - round(512·f))·π/1024,
// whose first 106 significant bits (of at least 129 read) make a double-double.
// ok is false when |512·f - round(512·f)| < 2^-32, where too few bits remain.
// Out of line: the common path then needs no stack frame.
[[gnu::noinline]] Reduced reduce_payne_hanek(double x, bool* ok) {
  constexpr int kWindow = 8;
  constexpr int kWords = kWindow - 1;
  std::uint32_t f[kWords];
  const int quadrant = reduce_by_half_pi(magnitude(x), kWindow, f);
  int steps = (quadrant << 9) | static_cast<int>(f[0] >> 23);
  // g = frac(512·f), shifted up to the top of the words
  std::uint32_t g[kWords];
  for (int i = 0; i < kWords - 1; ++i) g[i] = (f[i] << 9) | (f[i + 1] >> 23);
  g[kWords - 1] = f[kWords - 1] << 9;
  bool negative = false;
  if (g[0] >> 31) {  // g >= 1/2: one step more and z from g - 1
    std::uint64_t carry = 1;
    for (int i = kWords - 1; i >= 0; --i) {
      const std::uint64_t t = std::uint64_t{static_cast<std::uint32_t>(~g[i])} + carry;
      g[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    ++steps;
    negative = true;
  }
  if (g[0] == 0) {
    *ok = false;
    return {};
  }
  const std::uint64_t w01 = (std::uint64_t{g[0]} << 32) | g[1];
  const std::uint64_t w23 = (std::uint64_t{g[2]} << 32) | g[3];
  const int shift = std::countl_zero(w01);  // < 32: g[0] != 0
  const std::uint64_t top = shift == 0 ? w01 : (w01 << shift) | (w23 >> (64 - shift));
  const std::uint64_t next = shift == 0 ? w23 : (w23 << shift) | (g[4] >> (32 - shift));
  // top holds the leading 64 bits of |g|, weighing 2^(-64 - shift) at its bit 0.
  const double scale = double_of(static_cast<std::uint64_t>(1023 - 64 - shift) << 52);
  const auto hi_bits = static_cast<double>(static_cast<long long>(top >> 11));  // 53 bits: exact
  const auto lo_bits = static_cast<double>(
      static_cast<long long>(((top & 0x7ff) << 42) | (next >> 22)));  // 53 bits: exact
  const DoubleDouble gd = fast_two_sum(hi_bits * 0x1p11 * scale, lo_bits * 0x1p-42 * scale);
  DoubleDouble z = two_product(gd.hi, kStepHi);
  z.lo = z.lo + (gd.hi * kStepLo + gd.lo * kStepHi);
  z = fast_two_sum(z.hi, z.lo);
  if (negative != (x < 0)) z = {-z.hi, -z.lo};
  if (x < 0) steps = -steps;
  *ok = true;
  return {z.hi, z.lo, steps & 2047};
}

// Whether hi + lo, |lo| <= ulp(hi)/2, hi > 0 normal, within bound (an absolute
// error bound far above 2^-52·|lo|) of the exact value, surely rounds to hi.
[[gnu::always_inline]] inline bool rounds_to_hi(double hi, double lo, double bound) {
  const std::uint64_t b = bits_of(hi);
  const double ulp = double_of(b & 0x7ff0000000000000u) * 0x1p-52;
  // Below a power of two, the neighbour is half an ulp away. (Bit arithmetic:
  // the sign of lo is a coin toss, and a branch on it would be mispredicted.)
  static constexpr double kHalfGap[2] = {0.5, 0.25};
  const std::uint64_t below_power_of_two =
      (bits_of(lo) >> 63) & static_cast<std::uint64_t>((b & 0x000fffffffffffffu) == 0);
  const double half_gap = ulp * kHalfGap[below_power_of_two];
  const double distance = magnitude(lo) + 2 * bound;  // 2: room for this sum's own rounding
  return distance < half_gap;
}

// sin(a + z) (use_cos 0) or cos(a + z) (use_cos 1), a = i·π/1024 for
// i = N mod 512, as a double-double hi + lo with |lo| <= ulp(hi)/2; hi < 0 only
// for sin z with z < 0. No branch on the data: at random, sin or cos and the
// signs are coin tosses that a branch predictor would lose.
[[gnu::always_inline]] inline DoubleDouble sin_or_cos_of_reduced(const Reduced& r, int use_cos) {
  const double* e = kSinCosTable[r.steps & 511];  // {sin hi, sin lo, cos hi, cos lo}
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
  // Both are A + B·z + A·(cos z - 1) + B·(sin z - z), with (A, B) = (S, C)
  // for sin and (C, -S) for cos.
  // Index arithmetic rather than a choice, which compilers make a branch.
  static constexpr double kSigns[2] = {1.0, -1.0};
  const int odd = use_cos;
  const double* a_entry = e + 2 * odd;
  const double* b_entry = e + 2 - 2 * odd;
  const double b_sign = kSigns[odd];
  const double a_hi = a_entry[0];
  const double a_lo = a_entry[1];
  const double b_hi = b_sign * b_entry[0];
  const double b_lo = b_sign * b_entry[1];
  // B·z exactly enough: z1 = zh rounded to a multiple of 2^-36 has at most 27
  // bits, b_hi 26, so b_hi·z1 is exact; the rest is below 2^-36 and rounded
  // once.
  const double z1 = (zh + kRoundTo2m36) - kRoundTo2m36;
  double z_rest = zh - z1;  // exact
  z_rest = z_rest + r.lo;
  const double bz_hi = b_hi * z1;
  double bz_lo = b_hi * z_rest;
  bz_lo = bz_lo + b_lo * zh;
  // |a_hi| >= |bz_hi| (or a_hi = 0): |A| >= sin(π/1024) > π/2048 >= |B·z|.
  const DoubleDouble y = fast_two_sum(a_hi, bz_hi);
  const double a_full = a_hi + a_lo;
  const double b_full = b_hi + b_lo;
  double correction = a_full * cos_m1 + b_full * sin_mz;
  correction = (a_lo + bz_lo) + correction;
  return fast_two_sum(y.hi, y.lo + correction);
}

// The fast path's result, or a NaN when its bound cannot decide the rounding.
[[gnu::always_inline]] inline double fast_or_nan(double x, Function f) {
  constexpr double kUndecided = __builtin_nan("");
  Reduced r;
  if (magnitude(x) < kCodyWaiteLimit) {
    r = reduce_cody_waite(x);  // N = 0 (|x| <= π/2048) leaves z = x exactly
  } else {
    bool ok;
    r = reduce_payne_hanek(x, &ok);
    if (!ok) return kUndecided;
  }
  // cos x = sin(x + π/2). With x = (512·j + i)·π/1024 + z: sin x = sin(a + z),
  // cos(a + z), -sin(a + z), -cos(a + z) for j = 0, 1, 2, 3.
  const int j = ((r.steps >> 9) + (f == Function::kCos ? 1 : 0)) & 3;
  const int use_cos = j & 1;
  if ((r.steps & 511) == 0 && use_cos == 0 && magnitude(r.hi) < kSmallestRelativeZ &&
      magnitude(x) > kSmallestRelativeZ)
    return kUndecided;  // the result is about z, whose error is not relative here
  const DoubleDouble y = sin_or_cos_of_reduced(r, use_cos);
  // y.hi < 0 only for sin(z) with z < 0 (a = 0); the test is symmetric.
  const std::uint64_t y_sign = bits_of(y.hi) & kSignBit;
  const double y_hi = double_of(bits_of(y.hi) ^ y_sign);
  const double y_lo = double_of(bits_of(y.lo) ^ y_sign);
  if (!rounds_to_hi(y_hi, y_lo, y_hi * kFastPathBound)) return kUndecided;
  return double_of(bits_of(y.hi) ^ (static_cast<std::uint64_t>(j >> 1) << 63));
}

}  // namespace

bool fast_sin_cos(double x, Function f, double* result) {
  const double y = fast_or_nan(x, f);
  if (y != y) return false;
  *result = y;
  return true;
}

}  // namespace sincos

namespace {

std::atomic<std::uint64_t> slow_path_entries{0};

constexpr std::uint64_t kNegativeQuietNaN = 0xfff8000000000000u;

// NaN for NaN (made quiet, payload kept) and ±Inf.
double not_a_number(double x) {
  const auto u = std::bit_cast<std::uint64_t>(x);
  return std::bit_cast<double>((u & 0x000fffffffffffffu) != 0 ? u | 0x0008000000000000u
                                                              : kNegativeQuietNaN);
}

[[gnu::noinline]] double exact(double x, sincos::Function f) {
  slow_path_entries.fetch_add(1, std::memory_order_relaxed);
  return sincos::exact_sin_cos(x, f);
}

// |x| < 2^-26: sin x = x(1 - x²/6 + ...) is within 2^-53.6·|x| of x, nearer
// than the neighbouring doubles' midpoints (at 2^-54·|x| and more).
// |x| < 2^-27: 1 - cos x < 2^-55, less than the 2^-54 to the midpoint below 1.
template <sincos::Function f>
double sin_or_cos(double x) {
  constexpr std::uint64_t kMagnitudeBits = 0x7fffffffffffffffu;
  constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000u;
  constexpr std::uint64_t kTinyBits = f == sincos::Function::kSin ? 0x3e50000000000000u   // 2^-26
                                                                  : 0x3e40000000000000u;  // 2^-27
  const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(x) & kMagnitudeBits;
  // One unsigned compare sends both the tiny and the non-finite x aside.
  if (magnitude - kTinyBits >= kInfinityBits - kTinyBits) {
    if (magnitude >= kInfinityBits) return not_a_number(x);
    return f == sincos::Function::kSin ? x : 1.0;
  }
  const double y = sincos::fast_or_nan(x, f);
  return y == y ? y : exact(x, f);
}

}  // namespace

double correctly_rounded_sin(double x) { return sin_or_cos<sincos::Function::kSin>(x); }

double correctly_rounded_cos(double x) { return sin_or_cos<sincos::Function::kCos>(x); }

std::uint64_t sin_cos_slow_path_count() {
  return slow_path_entries.load(std::memory_order_relaxed);
}

}  // namespace varnholt
