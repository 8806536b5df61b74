// The vector and rotation kernels on the values whose results are known to
// the bit, and on the IEEE corner cases the decomposition relies on.
#include <cmath>
#include <limits>

#include "model/linalg/kernels.h"
#include "tests/linalg/linalg_test_support.h"

namespace linalg_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using KernelsTest = LinalgTest;

TEST_F(KernelsTest, NormIsScaledAndExactOnItsKnownValues) {
  struct Case {
    double x[3];
    int32_t n;
    double norm;  // exact
  };
  const Case cases[] = {
      {{3, 4, 99}, 2, 5.0},  // scale 3, ssq 1; then t = 0.75, ssq 1.5625, scale 4
      {{0, 0, 0}, 2, 0.0},
      {{0, 0, 0}, 3, 0.0},
      {{-7, 99, 99}, 1, 7.0},
      {{1e-310, 0, 0}, 3, 1e-310},                     // subnormal, accumulated relative to realmin
      {{1e300, 1e300, 0}, 2, 1e300 * std::sqrt(2.0)},  // no overflow
      {{99, 99, 99}, 0, 0.0},
      {{99, 99, 99}, -1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x[0] << ", n = " << c.n);
    double v[3] = {c.x[0], c.x[1], c.x[2]};
    EXPECT_EQ(eml_xnrm2(site(), c.n, v, 1), c.norm);
    // The matrix variant of the same range, at the start of column 2.
    double m[9] = {5, 5, 5, c.x[0], c.x[1], c.x[2], 5, 5, 5};
    EXPECT_EQ(eml_xnrm2(site(), c.n, m, 4), c.norm);
  }
  double with_nan[3] = {1, kNaN, 1};
  EXPECT_TRUE(std::isnan(eml_xnrm2(site(), 3, with_nan, 1)));
}

TEST_F(KernelsTest, EmptyRangesReadNothing) {
  // Start indices far outside the arrays would fail the index check if read.
  double m[9] = {};
  EXPECT_EQ(trapped([&] {
              EXPECT_EQ(eml_xdotc(site(), 0, m, 100, m, 100), 0.0);
              EXPECT_EQ(eml_xnrm2(site(), 0, m, 100), 0.0);
              eml_xscal(site(), 0, 2.0, m, 100);
              eml_xaxpy(site(), 0, 2.0, m, 100, 100);
            }),
            kReturned);
}

TEST_F(KernelsTest, DotSumsInAscendingOrder) {
  double x[9] = {1e16, 1, -1e16, 0, 0, 0, 0, 0, 0};
  double y[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
  // ((0 + 1e16) + 1) − 1e16 = 0 in double: the 1 is lost to the rounding.
  EXPECT_EQ(eml_xdotc(site(), 3, x, 1, y, 1), 0.0);
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(eml_xdotc(site(), 2, a, 2, a, 8), 2 * 8 + 3 * 9.0);
}

TEST_F(KernelsTest, AxpySkipsAZeroFactorOfEitherSignButNotNaN) {
  struct Case {
    double a;
    bool changes;
  };
  const Case cases[] = {{0.0, false}, {-0.0, false}, {kNaN, true}, {2.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    double m[9] = {kNaN, kInf, 1, 10, 20, 30, 0, 0, 0};
    eml_xaxpy(site(), 3, c.a, m, 1, 4);
    if (!c.changes) {
      EXPECT_EQ(m[3], 10);
      EXPECT_EQ(m[4], 20);
      EXPECT_EQ(m[5], 30);
    } else if (std::isnan(c.a)) {
      EXPECT_TRUE(std::isnan(m[3]) && std::isnan(m[4]) && std::isnan(m[5]));
    } else {
      EXPECT_TRUE(std::isnan(m[3]));
      EXPECT_EQ(m[4], kInf);
      EXPECT_EQ(m[5], 32);
    }
  }
  // Matrix to vector and vector to matrix.
  double m[9] = {0, 1, 2, 0, 3, 4, 0, 0, 0};
  double w[3] = {9, 0, 0};
  eml_xaxpy(site(), 2, 0.5, m, 2, w, 2);
  EXPECT_EQ(w[0], 9);
  EXPECT_EQ(w[1], 0.5);
  EXPECT_EQ(w[2], 1.0);
  eml_xaxpy(site(), 2, 2.0, w, 2, m, 5);
  EXPECT_EQ(m[4], 4.0);
  EXPECT_EQ(m[5], 6.0);
  EXPECT_EQ(m[3], 0.0);
}

TEST_F(KernelsTest, ScaleHasNoShortcutForZero) {
  double v[3] = {1, kInf, 3};
  eml_xscal(site(), 2, 0.0, v, 2);
  EXPECT_EQ(v[0], 1);
  EXPECT_TRUE(std::isnan(v[1])) << "0·∞ is NaN";
  EXPECT_EQ(v[2], 0.0);
  double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  eml_xscal(site(), 3, -1.0, m, 7);
  EXPECT_EQ(m[6], -7);
  EXPECT_EQ(m[8], -9);
  EXPECT_EQ(m[5], 6);
}

TEST_F(KernelsTest, ProductOfTheFirstKColumns) {
  const Matrix I = identity();
  Matrix c{};
  c.fill(7);
  eml_xgemm(site(), 1, raw(I), raw(I), raw(c));
  EXPECT_EQ(c, diag(1, 0, 0));
  eml_xgemm(site(), 3, raw(I), raw(I), raw(c));
  EXPECT_EQ(c, I);
  eml_xgemm(site(), 0, raw(I), raw(I), raw(c));
  EXPECT_EQ(c, Matrix{});
  // A zero element of B contributes nothing, not even 0·∞ = NaN.
  const Matrix a = rows(kInf, 1, 0, 2, 3, 0, 4, 5, 0);
  const Matrix b = rows(0, 1, 0, 1, 0, 0, 0, 0, 0);
  eml_xgemm(site(), 2, raw(a), raw(b), raw(c));
  EXPECT_EQ(c, rows(1, kInf, 0, 3, 2, 0, 5, 4, 0));
}

TEST_F(KernelsTest, RotationAppliedToTwoColumns) {
  const Matrix start = rows(1, 4, 7, 2, 5, 8, 3, 6, 9);
  Matrix m = start;
  eml_xrot(site(), raw(m), 1, 7, 1.0, 0.0);
  EXPECT_EQ(m, start);
  // c = 0, s = 1: (p, q) becomes (q, −p).
  eml_xrot(site(), raw(m), 1, 7, 0.0, 1.0);
  EXPECT_EQ(m, rows(7, 4, -1, 8, 5, -2, 9, 6, -3));
  eml_xswap(site(), raw(m), 1, 4);
  EXPECT_EQ(m, rows(4, 7, -1, 5, 8, -2, 6, 9, -3));
}

TEST_F(KernelsTest, RotationGeneratorMapsThePairOntoTheFirstAxis) {
  struct Case {
    double a, b;
  };
  const Case cases[] = {{0, 0},           {3, 4},          {-3, 4}, {4, -3},
                        {1e-300, 1e-300}, {1e300, -1e300}, {0, -2}, {5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << k.a << ", " << k.b << ")");
    double a = k.a, b = k.b, c = 7, s = 7;
    eml_xrotg(site(), a, b, c, s);
    if (k.a == 0 && k.b == 0) {
      EXPECT_EQ(a, 0.0);
      EXPECT_EQ(c, 1.0);
      EXPECT_EQ(s, 0.0);
      continue;
    }
    const double scale = std::max(std::fabs(k.a), std::fabs(k.b));
    EXPECT_NEAR(c * k.a + s * k.b, a, 4 * kEps * scale);
    EXPECT_NEAR(-s * k.a + c * k.b, 0.0, 4 * kEps * scale);
    EXPECT_NEAR(c * c + s * s, 1.0, 4 * kEps);
    EXPECT_NEAR(std::fabs(a), std::hypot(k.a, k.b), 4 * kEps * std::fabs(a));
  }
}

}  // namespace
}  // namespace linalg_test
