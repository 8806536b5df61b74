// Payne–Hanek reduction: x·2/π modulo 4 from only the bits of 2/π that matter.
//
// Write |x| = m·2^e with m < 2^53 an integer and e = 32q + s, 0 <= s < 32, and
// M = m·2^s (at most 85 bits, three words). With 2/π = sum of T[i]·2^(-32(i+1)),
// |x|·2/π = sum of M·T[i]·2^(32(q-i-1)). The terms with i <= q-2 are multiples
// of 2^32, so of 4, and drop out; the window T[q-1 .. q-2+window] gives the
// rest up to a tail below M·2^(-32(window-1)) (table words of negative index
// are zero: small x need the table from its start).
#include "host/crmath/sin_cos_reduction.h"

#include <bit>
#include <cstring>

#include "host/crmath/sin_cos_double_double.h"
#include "host/crmath/sin_cos_fast_path.h"
#include "host/crmath/sin_cos_tables.h"

namespace varnholt::sincos {

void multiply_words(const std::uint32_t* a, int na, const std::uint32_t* b, int nb,
                    std::uint32_t* r) {
  for (int i = 0; i < na + nb; ++i) r[i] = 0;
  for (int i = na - 1; i >= 0; --i) {
    std::uint64_t carry = 0;
    for (int j = nb - 1; j >= 0; --j) {
      // (2^32-1)^2 + 2(2^32-1) = 2^64 - 1: no overflow.
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + r[i + j + 1] + carry;
      r[i + j + 1] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    r[i] = static_cast<std::uint32_t>(carry);  // row i is the first to reach word i
  }
}

int reduce_by_half_pi(double ax, int window, std::uint32_t* fraction) {
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int q = e >= 0 ? e / 32 : -((31 - e) / 32);  // floor(e / 32)
  const int s = e - 32 * q;
  const std::uint64_t low = m << s;
  const std::uint64_t high = s == 0 ? 0 : m >> (64 - s);
  const std::uint32_t big_m[3] = {static_cast<std::uint32_t>(high),
                                  static_cast<std::uint32_t>(low >> 32),
                                  static_cast<std::uint32_t>(low)};
  // e <= 971 gives q <= 30, so the window ends at word 28 + window < 64.
  std::uint32_t t[kMaxReductionWindow];
  for (int k = 0; k < window; ++k) {
    const int i = q - 1 + k;
    t[k] = i < 0 ? 0 : kTwoOverPi[i];
  }
  // product = |x|·2/π·2^(32(window-1)) modulo 2^(32(window+2)): words 0-3 the
  // integer part, words 4 .. window+2 the fraction.
  std::uint32_t product[kMaxReductionWindow + 3];
  multiply_words(big_m, 3, t, window, product);
  for (int k = 0; k < window - 1; ++k) fraction[k] = product[4 + k];
  return static_cast<int>(product[3] & 3);
}

// The fast path's reduction for 3200 <= |x|: |x|·2/π = j + f with f to 224
// bits (off by under 2^-139), N = 512·j + round(512·f) and
// z = (512·f - round(512·f))·π/1024, whose first 106 significant bits (of at
// least 129 read) make a double-double. ok is false when
// |512·f - round(512·f)| < 2^-32, where too few bits remain. Out of line: its
// code stays off the common path.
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

}  // namespace varnholt::sincos
