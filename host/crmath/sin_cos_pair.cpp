// sin and cos of one argument together. The two share the reduction, the
// table entry and z's terms, about half the work of each; each result still
// passes its own rounding test and, should that fail, the exact path finishes
// that one alone. Every step is the separate evaluation's, operation for
// operation, so the fast path decides the same arguments and, being correctly
// rounded, gives the same bits.
#include <cstdint>

#include "host/crmath/sin_cos.h"
#include "host/crmath/sin_cos_fast_path.h"
#include "host/crmath/sin_cos_internal.h"
#include "host/crmath/sin_cos_tables.h"

namespace varnholt {

namespace sincos {
namespace {

// Both results from x reduced, each a NaN where its bound cannot decide.
[[gnu::always_inline]] inline SinCos fast_pair_or_nans(double x, const Reduced& r) {
  constexpr double kUndecided = __builtin_nan("");
  const double* e = kSinCosTable[r.steps & 511];  // {sin hi, sin lo, cos hi, cos lo}
  const ZTerms t = z_terms(r);
  const TableValue s{e[0], e[1], e[0] + e[1]};
  const TableValue c{e[2], e[3], e[2] + e[3]};
  // -S: negation is exact, and round to nearest is symmetric, so -s.full is
  // the rounded sum of the negated parts the separate cos forms.
  const TableValue minus_s{-s.hi, -s.lo, -s.full};
  const DoubleDouble sin_az = rotate(s, c, r, t);
  const DoubleDouble cos_az = rotate(c, minus_s, r, t);
  const double sin_az_or_nan =
      fast_result_rounds(sin_az) && !sin_of_z_is_undecided(r, x) ? sin_az.hi : kUndecided;
  const double cos_az_or_nan = fast_result_rounds(cos_az) ? cos_az.hi : kUndecided;
  // With x = (512·j + i)·π/1024 + z, sin x is sin(a + z), cos(a + z),
  // -sin(a + z), -cos(a + z) for j = 0, 1, 2, 3, and cos x the same for j + 1:
  // for odd j the two trade places, then each takes the sign of its half turn.
  // Bit arithmetic rather than choices, which compilers make branches that
  // random quadrants would mispredict.
  const int j = (r.steps >> 9) & 3;
  const std::uint64_t s_bits = bits_of(sin_az_or_nan);
  const std::uint64_t c_bits = bits_of(cos_az_or_nan);
  const std::uint64_t trade = (s_bits ^ c_bits) & (0 - static_cast<std::uint64_t>(j & 1));
  return {in_quadrant(double_of(s_bits ^ trade), j),
          in_quadrant(double_of(c_bits ^ trade), (j + 1) & 3)};
}

}  // namespace

void fast_sin_and_cos(double x, double* sin, double* cos) {
  constexpr double kUndecided = __builtin_nan("");
  Reduced r;
  const SinCos y = reduce(x, &r) ? fast_pair_or_nans(x, r) : SinCos{kUndecided, kUndecided};
  *sin = y.sin;
  *cos = y.cos;
}

}  // namespace sincos

namespace {

// The arguments the pair's fast path does not take: non-finite, and so small
// that sin x rounds to x (and, below 2^-27, cos x to 1).
[[gnu::noinline]] SinCos sin_cos_aside(double x) {
  const std::uint64_t magnitude = sincos::bits_of(x) & sincos::kMagnitudeBits;
  if (magnitude >= sincos::kInfinityBits) {
    const double nan = sincos::not_a_number(x);
    return {nan, nan};
  }
  return {x, correctly_rounded_cos(x)};
}

// Each result that its rounding test refused, from the exact path.
[[gnu::noinline]] SinCos finish_exactly(double x, SinCos y) {
  if (y.sin != y.sin) y.sin = sincos::exact_counted(x, sincos::Function::kSin);
  if (y.cos != y.cos) y.cos = sincos::exact_counted(x, sincos::Function::kCos);
  return y;
}

[[gnu::always_inline]] inline SinCos rounded(double x, const sincos::Reduced& r) {
  const SinCos y = sincos::fast_pair_or_nans(x, r);
  // |sin|, |cos| <= 1: their sum is a NaN exactly when one of them is.
  const double either = y.sin + y.cos;
  return either == either ? y : finish_exactly(x, y);
}

// 3200 <= |x| (finite): Payne–Hanek. Out of line, with the evaluation inlined
// again: the common path then makes no call that must return to it, so it
// needs no stack frame.
[[gnu::noinline]] SinCos large_sin_cos(double x) {
  bool ok;
  const sincos::Reduced r = sincos::reduce_payne_hanek(x, &ok);
  constexpr double kUndecided = __builtin_nan("");
  return ok ? rounded(x, r) : finish_exactly(x, {kUndecided, kUndecided});
}

}  // namespace

SinCos correctly_rounded_sin_cos(double x) {
  const std::uint64_t magnitude = sincos::bits_of(x) & sincos::kMagnitudeBits;
  // One unsigned compare sends the tiny and the non-finite x aside, as in
  // correctly_rounded_sin and _cos.
  if (magnitude - sincos::kSinIsXBits >= sincos::kInfinityBits - sincos::kSinIsXBits)
    return sin_cos_aside(x);
  if (sincos::magnitude(x) >= sincos::kCodyWaiteLimit) return large_sin_cos(x);
  return rounded(x, sincos::reduce_cody_waite(x));
}

}  // namespace varnholt
