// Double-double building blocks of the sin and cos fast path: error-free sums
// and products in plain IEEE double (no FMA, so no platform's own fma decides
// a bit), and the bit views of a double.
#pragma once

#include <bit>
#include <cstdint>

namespace varnholt::sincos {

inline constexpr std::uint64_t kSignBit = 0x8000000000000000u;

inline std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }
inline double double_of(std::uint64_t u) { return std::bit_cast<double>(u); }

inline double magnitude(double x) { return double_of(bits_of(x) & ~kSignBit); }

struct DoubleDouble {
  double hi, lo;
};

// Knuth's TwoSum: hi + lo = a + b exactly, hi = a + b rounded.
inline DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Dekker's Fast2Sum, for |a| >= |b| (or a = 0).
inline DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  const double e = b - (s - a);
  return {s, e};
}

// Dekker's product: hi + lo = a·b exactly while the partial products neither
// overflow nor underflow, as for every operand here.
inline DoubleDouble two_product(double a, double b) {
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

}  // namespace varnholt::sincos
