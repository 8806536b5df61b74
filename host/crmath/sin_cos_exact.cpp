// The exact evaluation of sin and cos: fixed-point numbers of 32L fraction bits
// in integer arithmetic, for the arguments whose rounding the double-double
// evaluation cannot decide.
//
// A value is L+1 words: word 0 the integer part, word i weighing 2^(-32i); every
// operation truncates, so each loses less than one unit of the last word
// (u = 2^(-32L)). Steps:
//  1. Reduce: |x|·2/π = j + f (reduce_by_half_pi, L+3 fraction words); f > 1/2
//     becomes f - 1 with j + 1, so x = j·π/2 + r with r = f·π/2, |r| <= π/4.
//     Error of r: under 2u (truncating f·π/2, the tails of 2/π and of π/2).
//  2. Taylor series of sin |r| and cos |r| with terms t_(k+1) = t_k·r²/(n(n+1))
//     until a term is zero. Each term carries under 2.2u of error (its own
//     product and quotient, and what the previous term's error leaves after
//     the factor r²/(n(n+1)) < 1/4); the sum adds at most the count of terms.
//     With at most 60 terms and r's own error, the value is within 256u.
//  3. Round: if the value minus and plus 256u round to the same double, that is
//     the correctly rounded result. Results of |x| >= 2^-26 are at least 2^-62
//     in magnitude (the closest double to a multiple of π/2 misses it by about
//     2^-61), so L = 8 is a relative error near 2^-186, far below the 2^-120
//     that the hardest doubles of sin and cos are known to need; L = 16 is
//     there only should 8 ever fail to decide.
#include <bit>
#include <cstdint>
#include <cstring>

#include "host/crmath/sin_cos_internal.h"
#include "host/crmath/sin_cos_reduction.h"
#include "host/crmath/sin_cos_tables.h"

namespace varnholt::sincos {
namespace {

template <int L>
struct Fixed {
  std::uint32_t w[L + 1];
};

template <int L>
Fixed<L> multiply(const Fixed<L>& a, const Fixed<L>& b) {
  std::uint32_t p[2 * L + 2];
  multiply_words(a.w, L + 1, b.w, L + 1, p);
  Fixed<L> r;
  for (int i = 0; i <= L; ++i) r.w[i] = p[i + 1];  // p weighs 2^(-64L); p[0] is 0
  return r;
}

template <int L>
void divide(Fixed<L>& a, std::uint32_t d) {
  std::uint64_t rem = 0;
  for (int i = 0; i <= L; ++i) {
    const std::uint64_t cur = (rem << 32) | a.w[i];
    a.w[i] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
}

template <int L>
void add(Fixed<L>& a, const Fixed<L>& b) {
  std::uint64_t carry = 0;
  for (int i = L; i >= 0; --i) {
    const std::uint64_t t = std::uint64_t{a.w[i]} + b.w[i] + carry;
    a.w[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
}

template <int L>
void subtract(Fixed<L>& a, const Fixed<L>& b) {  // a >= b
  std::uint64_t borrow = 0;
  for (int i = L; i >= 0; --i) {
    const std::uint64_t t = std::uint64_t{a.w[i]} - b.w[i] - borrow;
    a.w[i] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) & 1;
  }
}

template <int L>
bool is_zero(const Fixed<L>& a) {
  for (int i = 0; i <= L; ++i)
    if (a.w[i] != 0) return false;
  return true;
}

template <int L>
bool less(const Fixed<L>& a, const Fixed<L>& b) {
  for (int i = 0; i <= L; ++i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
  return false;
}

// Σ t_k with t_0 = first and t_(k+1) = t_k·r²/(n(n+1)), n = first_n + 2k,
// signs alternating: the series of sin (first = r, n from 2) or cos (first = 1,
// n from 1). Every partial sum lies between 0 and first, so none goes negative.
template <int L>
Fixed<L> alternating_series(Fixed<L> term, const Fixed<L>& r2, std::uint32_t n) {
  Fixed<L> sum = term;
  for (bool minus = true;; minus = !minus, n += 2) {
    term = multiply(term, r2);
    divide(term, n * (n + 1));
    if (is_zero(term)) return sum;
    if (minus) {
      subtract(sum, term);
    } else {
      add(sum, term);
    }
  }
}

// The double nearest a (ties to even); a is at least 2^-1000.
template <int L>
double round_to_double(const Fixed<L>& a) {
  int i0 = 0;
  while (a.w[i0] == 0) ++i0;
  // the 96 bits from word i0 on, shifted so that the leading one is bit 95
  std::uint64_t top = std::uint64_t{a.w[i0]} << 32;
  if (i0 + 1 <= L) top |= a.w[i0 + 1];
  std::uint32_t next = i0 + 2 <= L ? a.w[i0 + 2] : 0;
  bool sticky = false;
  for (int i = i0 + 3; i <= L; ++i) sticky |= a.w[i] != 0;
  const int shift = std::countl_zero(top);  // < 32: a.w[i0] != 0
  if (shift > 0) {
    top = (top << shift) | (next >> (32 - shift));
    next <<= shift;
  }
  sticky |= next != 0;
  std::uint64_t mantissa = top >> 11;  // 53 bits, the leading one at bit 52
  const bool round_bit = (top >> 10) & 1;
  sticky |= (top & 0x3ff) != 0;
  // the leading one weighs 2^(31 - shift - 32·i0)
  int exponent = 31 - shift - 32 * i0;
  if (round_bit && (sticky || (mantissa & 1))) {
    ++mantissa;
    if (mantissa >> 53) {
      mantissa >>= 1;
      ++exponent;
    }
  }
  const std::uint64_t bits = (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                             (mantissa & ((std::uint64_t{1} << 52) - 1));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// sin or cos of |x| as a magnitude and a sign; false when 256u around the
// value straddles a rounding boundary.
template <int L>
bool evaluate(double ax, Function f, double* magnitude, bool* negative) {
  std::uint32_t fraction[L + 3];
  int j = reduce_by_half_pi(ax, L + 4, fraction);
  bool r_negative = false;
  if (fraction[0] >> 31) {  // f >= 1/2: r = (f - 1)·π/2, |f - 1| = two's complement of f
    std::uint64_t carry = 1;
    for (int i = L + 2; i >= 0; --i) {
      const std::uint64_t t = std::uint64_t{static_cast<std::uint32_t>(~fraction[i])} + carry;
      fraction[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    j = (j + 1) & 3;
    r_negative = true;
  }
  // r = |f|·π/2: (L+3 fraction words) × (1 + L+1 fraction words) weighs
  // 2^(-32(2L+4)), so word 0 of the product is the integer part.
  std::uint32_t product[(L + 3) + (L + 2)];
  multiply_words(fraction, L + 3, kHalfPi, L + 2, product);
  Fixed<L> r;
  for (int i = 0; i <= L; ++i) r.w[i] = product[i];

  // cos x = sin(x + π/2): one quadrant on.
  if (f == Function::kCos) j = (j + 1) & 3;
  // sin(j·π/2 + r): j = 0: sin r, 1: cos r, 2: -sin r, 3: -cos r.
  const bool use_cos = (j & 1) != 0;
  Fixed<L> value;
  const Fixed<L> r2 = multiply(r, r);
  if (use_cos) {
    Fixed<L> one{};
    one.w[0] = 1;
    value = alternating_series(one, r2, 1);
  } else {
    value = alternating_series(r, r2, 2);
  }
  *negative = (j >= 2) != (!use_cos && r_negative);

  Fixed<L> error{};
  error.w[L] = 256;
  Fixed<L> low = value;
  Fixed<L> high = value;
  if (less(value, error)) return false;
  subtract(low, error);
  add(high, error);
  *magnitude = round_to_double(low);
  return round_to_double(high) == *magnitude;
}

// The result for x from the magnitude and sign evaluate gave for |x|: sin is
// odd, cos even.
double with_sign_of_x(double x, Function f, double magnitude, bool negative) {
  if (f == Function::kSin && x < 0) negative = !negative;
  return negative ? -magnitude : magnitude;
}

}  // namespace

double exact_sin_cos(double x, Function f) {
  const double ax = x < 0 ? -x : x;
  double magnitude;
  bool negative;
  if (!evaluate<8>(ax, f, &magnitude, &negative)) {
    // 512 bits; should even they not decide (no double is known to come this
    // close), the lower end of the interval is returned.
    evaluate<16>(ax, f, &magnitude, &negative);
  }
  return with_sign_of_x(x, f, magnitude, negative);
}

double exact_sin_cos_512(double x, Function f) {
  double magnitude;
  bool negative;
  evaluate<16>(x < 0 ? -x : x, f, &magnitude, &negative);
  return with_sign_of_x(x, f, magnitude, negative);
}

}  // namespace varnholt::sincos
