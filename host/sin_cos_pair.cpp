// sin and cos of one argument together. The two share the reduction, the
// table entry and z's terms, about half the work of each; each result still
// passes its own rounding test and, should that fail, the exact path finishes
// that one alone. Every step is the separate evaluation's, operation for
// operation, so the fast path decides the same arguments and, being correctly
// rounded, gives the same bits.
#include <cstdint>

#include "host/sin_cos.h"
#include "host/sin_cos_fast_path.h"
#include "host/sin_cos_internal.h"
#include "host/sin_cos_tables.h"

namespace varnholt {

namespace sincos {
namespace {

[[gnu::always_inline]] inline SinCos fast_pair_or_nans(double x) {
  constexpr double kUndecided = __builtin_nan("");
  Reduced r;
  if (!reduce(x, &r)) return {kUndecided, kUndecided};
  const double* e = kSinCosTable[r.steps & 511];  // {sin hi, sin lo, cos hi, cos lo}
  const ZTerms t = z_terms(r);
  const TableValue s{e[0], e[1], e[0] + e[1]};
  const TableValue c{e[2], e[3], e[2] + e[3]};
  // -S: negation is exact, and round to nearest is symmetric, so -s.full is
  // the rounded sum of the negated parts the separate cos forms.
  const TableValue minus_s{-s.hi, -s.lo, -s.full};
  const DoubleDouble sin_az = rotate(s, c, r, t);
  const DoubleDouble cos_az = rotate(c, minus_s, r, t);
  // With x = (512·j + i)·π/1024 + z, sin x is sin(a + z), cos(a + z),
  // -sin(a + z), -cos(a + z) for j = 0, 1, 2, 3, and cos x the same for j + 1.
  // Index arithmetic rather than choices, which compilers make branches that
  // random quadrants would mispredict.
  const double decided[2] = {
      fast_result_rounds(sin_az) && !sin_of_z_is_undecided(r, x) ? sin_az.hi : kUndecided,
      fast_result_rounds(cos_az) ? cos_az.hi : kUndecided};
  const int j = (r.steps >> 9) & 3;
  const int k = (j + 1) & 3;
  return {in_quadrant(decided[j & 1], j), in_quadrant(decided[k & 1], k)};
}

}  // namespace

void fast_sin_and_cos(double x, double* sin, double* cos) {
  const SinCos y = fast_pair_or_nans(x);
  *sin = y.sin;
  *cos = y.cos;
}

}  // namespace sincos

SinCos correctly_rounded_sin_cos(double x) {
  const std::uint64_t magnitude = sincos::bits_of(x) & sincos::kMagnitudeBits;
  // One unsigned compare sends the tiny and the non-finite x aside, as in
  // correctly_rounded_sin and _cos.
  if (magnitude - sincos::kCosIsOneBits >= sincos::kInfinityBits - sincos::kCosIsOneBits) {
    if (magnitude >= sincos::kInfinityBits) {
      const double nan = sincos::not_a_number(x);
      return {nan, nan};
    }
    return {x, 1.0};
  }
  SinCos y = sincos::fast_pair_or_nans(x);
  if (magnitude < sincos::kSinIsXBits) y.sin = x;  // 2^-27 <= |x| < 2^-26
  // A NaN's sign bit may be set: only its being a NaN counts.
  if (y.sin != y.sin) y.sin = sincos::exact_counted(x, sincos::Function::kSin);
  if (y.cos != y.cos) y.cos = sincos::exact_counted(x, sincos::Function::kCos);
  return y;
}

}  // namespace varnholt
