// sin and cos at the edges: NaN and infinities, signed zeros, symmetry, and
// the count of exact-path entries.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "host/crmath/sin_cos.h"
#include "host/runtime/mathutil.h"

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t u) { return std::bit_cast<double>(u); }

// The same NaN bits on every platform: a hardware operation would give its
// own default NaN (sign set on x86, clear on ARM).
TEST(SinCosSpecial, NaNsAndInfinitiesGiveFixedNaNs) {
  struct Case {
    std::uint64_t x, result;
  } const cases[] = {
      {0x7ff0000000000000u, 0xfff8000000000000u},  // +Inf: the NaN with the sign set
      {0xfff0000000000000u, 0xfff8000000000000u},  // -Inf
      {0x7ff8000000000000u, 0x7ff8000000000000u},  // a quiet NaN is returned as it is
      {0xfff8000000001234u, 0xfff8000000001234u},  // sign and payload kept
      {0x7ff0000000000001u, 0x7ff8000000000001u},  // a signalling NaN is made quiet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(varnholt::correctly_rounded_sin(from_bits(c.x))), c.result) << std::hex << c.x;
    EXPECT_EQ(bits(varnholt::correctly_rounded_cos(from_bits(c.x))), c.result) << std::hex << c.x;
  }
}

TEST(SinCosSpecial, ZerosAndTheSmallestArguments) {
  EXPECT_EQ(bits(varnholt::correctly_rounded_sin(-0.0)), bits(-0.0));
  EXPECT_EQ(bits(varnholt::correctly_rounded_sin(0.0)), bits(0.0));
  EXPECT_EQ(varnholt::correctly_rounded_cos(-0.0), 1.0);
  const double tiny = from_bits(1);  // 2^-1074
  EXPECT_EQ(varnholt::correctly_rounded_sin(-tiny), -tiny);
  EXPECT_EQ(varnholt::correctly_rounded_cos(tiny), 1.0);
}

// sin is odd and cos even for every argument: the reductions work on x's
// sign as well as its magnitude, and a slip shows here at once.
TEST(SinCosSpecial, SinIsOddAndCosIsEven) {
  std::mt19937_64 rng(7);
  int checked = 0;
  while (checked < 200000) {
    const double x = from_bits(rng() & 0x7fffffffffffffffu);
    if (!std::isfinite(x)) continue;
    ++checked;
    ASSERT_EQ(bits(varnholt::correctly_rounded_sin(-x)), bits(-varnholt::correctly_rounded_sin(x)))
        << std::hexfloat << x;
    ASSERT_EQ(bits(varnholt::correctly_rounded_cos(-x)), bits(varnholt::correctly_rounded_cos(x)))
        << std::hexfloat << x;
  }
}

TEST(SinCosSpecial, TheExactPathIsCountedWhenItIsTaken) {
  // 6381956970095103·2^797 lies within 2^-61 of a multiple of π/2: its sine
  // needs the exact path; sin 0.5 does not.
  const double closest = std::ldexp(6381956970095103.0, 797);
  const std::uint64_t before = varnholt::sin_cos_slow_path_count();
  EXPECT_EQ(varnholt::correctly_rounded_sin(0.5), 0x1.eaee8744b05fp-2);
  EXPECT_EQ(varnholt::sin_cos_slow_path_count(), before);
  EXPECT_EQ(varnholt::correctly_rounded_cos(closest), -0x1.14ae72e6ba22fp-61);
  EXPECT_EQ(varnholt::sin_cos_slow_path_count(), before + 1);
}

TEST(SinCosSpecial, TheModelsImportsAreTheseFunctions) {
  for (const double x : {0.5, -2.0, 1e22, 0x1.6ac5b262ca1ffp+849}) {
    EXPECT_EQ(bits(muDoubleScalarSin(x)), bits(varnholt::correctly_rounded_sin(x)));
    EXPECT_EQ(bits(muDoubleScalarCos(x)), bits(varnholt::correctly_rounded_cos(x)));
  }
}

}  // namespace
