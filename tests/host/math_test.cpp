// Scalar math and the reference-BLAS plane rotation.
#include <cmath>
#include <limits>

#include "host/runtime/mathutil.h"
#include "tests/host/host_test_support.h"

namespace {

struct RotgCase {
  double a, b;
  double r, c, s, z;  // as the reference drotg gives them
};

TEST(MathTest, RotationGeneratorFollowsTheReferenceBlas) {
  // Exact cases: with a scale of 7 (or 1, 2) every quotient and root below is
  // exact in binary, so the expected values hold to the last bit.
  const RotgCase cases[] = {
      {0, 0, 0, 1, 0, 0},               // no rotation: the identity
      {3, 4, 5, 0.6, 0.8, 1 / 0.6},     // |b| >= |a|: z = 1/c
      {4, 3, 5, 0.8, 0.6, 0.6},         // |a| > |b|: z = s
      {-3, 4, 5, -0.6, 0.8, 1 / -0.6},  // r takes the sign of b
      {3, -4, -5, -0.6, 0.8, 1 / -0.6},
      {-4, 3, -5, 0.8, -0.6, -0.6},  // r takes the sign of a
      {0, 2, 2, 0, 1, 1},            // c = 0: z stays 1
      {2, 0, 2, 1, 0, 0},
      {-2, 0, -2, 1, 0, 0},
      {1, 1, std::sqrt(2.0), 1 / std::sqrt(2.0), 1 / std::sqrt(2.0), std::sqrt(2.0)},
  };
  for (const RotgCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "a=" << k.a << " b=" << k.b);
    double a = k.a, b = k.b, c = -9, s = -9;
    drotg32(&a, &b, &c, &s);
    EXPECT_DOUBLE_EQ(a, k.r);
    EXPECT_DOUBLE_EQ(c, k.c);
    EXPECT_DOUBLE_EQ(s, k.s);
    EXPECT_DOUBLE_EQ(b, k.z);
    // the rotation maps (a, b) to (r, 0)
    EXPECT_NEAR(c * k.a + s * k.b, a, 1e-15 * std::fabs(a) + 1e-300);
    EXPECT_NEAR(-s * k.a + c * k.b, 0.0, 1e-15 * std::fabs(a));
  }
}

// Scaling keeps huge and tiny pairs finite and accurate (a subnormal r is not
// covered: the reference routine itself loses the rotation's precision there).
TEST(MathTest, RotationGeneratorIsSafeAtTheEndsOfTheRange) {
  const double pairs[][2] = {{1e300, 1e300}, {1e-300, -3e-300}, {-7e307, 1e-300}, {1e307, -3e307}};
  for (const auto& p : pairs) {
    double a = p[0], b = p[1], c, s;
    drotg32(&a, &b, &c, &s);
    EXPECT_TRUE(std::isfinite(a)) << p[0] << " " << p[1];
    EXPECT_NEAR(c * c + s * s, 1.0, 4e-16);
    EXPECT_NEAR(-s * p[0] + c * p[1], 0.0, 1e-15 * std::fabs(a));
  }
}

TEST(MathTest, ScalarMaxIsAPlainCompare) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(muDoubleScalarMax(1, 2), 2);
  EXPECT_EQ(muDoubleScalarMax(2, 1), 2);
  EXPECT_EQ(muDoubleScalarMax(1, nan), 1);                  // a NaN b loses the compare
  EXPECT_TRUE(std::isnan(muDoubleScalarMax(nan, 1)));       // a NaN a is kept
  EXPECT_TRUE(std::signbit(muDoubleScalarMax(-0.0, 0.0)));  // equal: the first
}

TEST(MathTest, ScalarFunctionsAreTheIeeeOnes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(muDoubleScalarAbs(-0.0), 0.0);
  EXPECT_FALSE(std::signbit(muDoubleScalarAbs(-0.0)));
  EXPECT_EQ(muDoubleScalarSqrt(2.25), 1.5);
  EXPECT_TRUE(std::signbit(muDoubleScalarSqrt(-0.0)));
  EXPECT_TRUE(std::isnan(muDoubleScalarSqrt(-1)));
  // correctly rounded (the host_sin_cos tests check many more)
  EXPECT_EQ(muDoubleScalarSin(0.5), 0x1.eaee8744b05fp-2);
  EXPECT_EQ(muDoubleScalarCos(0.5), 0x1.c1528065b7d5p-1);
  EXPECT_TRUE(muDoubleScalarIsNaN(nan));
  EXPECT_FALSE(muDoubleScalarIsNaN(inf));
  EXPECT_TRUE(muDoubleScalarIsInf(-inf));
  EXPECT_FALSE(muDoubleScalarIsInf(nan));
}

}  // namespace
