// sin or cos alone: the double-double fast path (sin_cos_fast_path.h, where its
// error bound is proved), and the exact multi-word evaluation
// (sin_cos_exact.cpp) for the few arguments whose rounding that bound leaves
// open.
#include "host/crmath/sin_cos.h"

#include <atomic>
#include <cstdint>

#include "host/crmath/sin_cos_fast_path.h"
#include "host/crmath/sin_cos_internal.h"
#include "host/crmath/sin_cos_tables.h"

namespace varnholt {

namespace sincos {
namespace {

// sin(a + z) (use_cos 0) or cos(a + z) (use_cos 1), a = i·π/1024 for
// i = N mod 512; hi < 0 only for sin z with z < 0. No branch on the data: at
// random, sin or cos and the signs are coin tosses that a branch predictor
// would lose.
[[gnu::always_inline]] inline DoubleDouble sin_or_cos_of_reduced(const Reduced& r, int use_cos) {
  const double* e = kSinCosTable[r.steps & 511];  // {sin hi, sin lo, cos hi, cos lo}
  const ZTerms t = z_terms(r);
  // Both are A + B·z + ..., with (A, B) = (S, C) for sin and (C, -S) for cos.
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
  return rotate({a_hi, a_lo, a_hi + a_lo}, {b_hi, b_lo, b_hi + b_lo}, r, t);
}

// The fast path's result from x reduced, or a NaN when its bound cannot decide
// the rounding.
[[gnu::always_inline]] inline double fast_or_nan(double x, const Reduced& r, Function f) {
  constexpr double kUndecided = __builtin_nan("");
  // cos x = sin(x + π/2). With x = (512·j + i)·π/1024 + z: sin x = sin(a + z),
  // cos(a + z), -sin(a + z), -cos(a + z) for j = 0, 1, 2, 3.
  const int j = ((r.steps >> 9) + (f == Function::kCos ? 1 : 0)) & 3;
  const int use_cos = j & 1;
  if (use_cos == 0 && sin_of_z_is_undecided(r, x)) return kUndecided;
  const DoubleDouble y = sin_or_cos_of_reduced(r, use_cos);
  if (!fast_result_rounds(y)) return kUndecided;
  return in_quadrant(y.hi, j);
}

std::atomic<std::uint64_t> slow_path_entries{0};

}  // namespace

bool fast_sin_cos(double x, Function f, double* result) {
  Reduced r;
  if (!reduce(x, &r)) return false;
  const double y = fast_or_nan(x, r, f);
  if (y != y) return false;
  *result = y;
  return true;
}

// Out of line: its code stays off the common path.
[[gnu::noinline]] double exact_counted(double x, Function f) {
  slow_path_entries.fetch_add(1, std::memory_order_relaxed);
  return exact_sin_cos(x, f);
}

}  // namespace sincos

namespace {

// The fast path's result, or the exact one where it cannot decide.
template <sincos::Function f>
[[gnu::always_inline]] inline double rounded(double x, const sincos::Reduced& r) {
  const double y = sincos::fast_or_nan(x, r, f);
  return y == y ? y : sincos::exact_counted(x, f);
}

// 3200 <= |x| (finite): Payne–Hanek. Out of line, with the evaluation inlined
// again: the common path then makes no call that must return to it, so it
// needs no stack frame.
template <sincos::Function f>
[[gnu::noinline]] double large_sin_or_cos(double x) {
  bool ok;
  const sincos::Reduced r = sincos::reduce_payne_hanek(x, &ok);
  return ok ? rounded<f>(x, r) : sincos::exact_counted(x, f);
}

template <sincos::Function f>
double sin_or_cos(double x) {
  constexpr std::uint64_t kTinyBits =
      f == sincos::Function::kSin ? sincos::kSinIsXBits : sincos::kCosIsOneBits;
  const std::uint64_t magnitude = sincos::bits_of(x) & sincos::kMagnitudeBits;
  // One unsigned compare sends both the tiny and the non-finite x aside.
  if (magnitude - kTinyBits >= sincos::kInfinityBits - kTinyBits) {
    if (magnitude >= sincos::kInfinityBits) return sincos::not_a_number(x);
    return f == sincos::Function::kSin ? x : 1.0;
  }
  if (sincos::magnitude(x) >= sincos::kCodyWaiteLimit) return large_sin_or_cos<f>(x);
  return rounded<f>(x, sincos::reduce_cody_waite(x));
}

}  // namespace

double correctly_rounded_sin(double x) { return sin_or_cos<sincos::Function::kSin>(x); }

double correctly_rounded_cos(double x) { return sin_or_cos<sincos::Function::kCos>(x); }

std::uint64_t sin_cos_slow_path_count() {
  return sincos::slow_path_entries.load(std::memory_order_relaxed);
}

}  // namespace varnholt
