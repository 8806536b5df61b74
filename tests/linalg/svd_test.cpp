// The singular value decomposition: the structured matrices whose passes and
// values are known, LAPACK's matrix types and acceptance ratios, random
// matrices and arm Jacobians, and the sweep limit.
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "model/linalg/linalg.h"
#include "tests/linalg/linalg_test_support.h"
#include "tests/linalg/svd_ratios.h"

namespace linalg_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Decomposition {
  Matrix u{}, v{};
  std::array<double, 3> s{};
  SvdStats stats;
};

class SvdTest : public LinalgTest {
 protected:
  Decomposition decompose(const Matrix& a) {
    Decomposition d;
    double s[3];
    const Matrix before = a;
    eml_xgesvd(site(), raw(a), raw(d.u), s, raw(d.v), d.stats);
    EXPECT_EQ(a, before) << "the input is left unchanged";
    d.s = {s[0], s[1], s[2]};
    return d;
  }
  // Checks what every decomposition must satisfy and gives its ratios.
  SvdRatios check(const Matrix& a, const Decomposition& d) {
    EXPECT_GE(d.s[0], d.s[1]);
    EXPECT_GE(d.s[1], d.s[2]);
    EXPECT_GE(d.s[2], 0.0);
    return svd_ratios(a, d.u, d.s, d.v);
  }
};

// Permutation with ones at (1, 3), (2, 2), (3, 1).
const Matrix kReversal = rows(0, 0, 1, 0, 1, 0, 1, 0, 0);

TEST_F(SvdTest, StructuredMatricesTakeTheirKnownPasses) {
  struct Case {
    const char* name;
    Matrix a;
    std::array<double, 3> s;  // to the bit
    int sweeps, deflations;
    const Matrix* u;  // null: not fixed
    const Matrix* v;
  };
  static const Matrix kIdentity = identity();
  static const Matrix kNegatedFirst = diag(-1, 1, 1);
  Matrix ones;
  ones.fill(1.0);
  const Case cases[] = {
      {"identity", identity(), {1, 1, 1}, 0, 0, &kIdentity, &kIdentity},
      {"zero", Matrix{}, {0, 0, 0}, 0, 0, &kIdentity, &kIdentity},
      {"diag(1, 2, 3)", diag(1, 2, 3), {3, 2, 1}, 0, 0, &kReversal, &kReversal},
      {"diag(-2, 1, 1)", diag(-2, 1, 1), {2, 1, 1}, 0, 0, &kNegatedFirst, &kIdentity},
      // The reduction leaves s = (√3, −0, 0), e(1) = √6: the last value
      // converges at once, one deflation takes the zero s(2).
      {"all ones", ones, {3, 0, 0}, 0, 1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decomposition d = decompose(c.a);
    EXPECT_EQ(d.s, c.s);
    EXPECT_EQ(d.stats.sweeps, c.sweeps);
    EXPECT_EQ(d.stats.deflations, c.deflations);
    EXPECT_EQ(d.stats.splits, 0);
    EXPECT_EQ(d.stats.convergences, 3);
    // Entries may be −0 where the identity has +0: == compares them equal.
    if (c.u != nullptr) {
      EXPECT_EQ(d.u, *c.u);
    }
    if (c.v != nullptr) {
      EXPECT_EQ(d.v, *c.v);
    }
    EXPECT_LT(check(c.a, d).worst(), kLapackThreshold);
  }
}

TEST_F(SvdTest, UpperBidiagonalOnesConvergeAfterFiveSweeps) {
  const Matrix a = rows(1, 1, 0, 0, 1, 1, 0, 0, 1);
  const Decomposition d = decompose(a);
  // 2cos(kπ/7), k = 1, 2, 3, as printed; a different but conforming plane
  // rotation may move the last bits, so a few ulps are allowed.
  const std::array<double, 3> expected = {1.8019377358048383, 1.2469796037174672,
                                          0.4450418679126289};
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(ulps_between(d.s[k], expected[k]), 4) << "s(" << k + 1 << ") = " << d.s[k];
  }
  EXPECT_EQ(d.stats.sweeps, 5);
  EXPECT_EQ(d.stats.sweeps_before_first, 4);
  EXPECT_LT(check(a, d).worst(), kLapackThreshold);
}

TEST_F(SvdTest, AZeroRowStaysZeroThroughTheReduction) {
  const Matrix a = rows(1, 2, 3, 4, 5, 6, 0, 0, 0);
  const Decomposition d = decompose(a);
  EXPECT_EQ(d.s[2], 0.0) << "exactly";
  EXPECT_LE(ulps_between(d.s[0], 9.508032000695723), 4) << d.s[0];
  EXPECT_LE(ulps_between(d.s[1], 0.7728696356734841), 4) << d.s[1];
  EXPECT_LT(check(a, d).worst(), kLapackThreshold);
}

// LAPACK's matrix types for the SVD drivers at n = 3: zero, identity, and
// U·D·Vᵀ with D = (1, 2/3, 1/3) of random signs, at unit scale and scaled to
// the edges of the range.
TEST_F(SvdTest, LapackMatrixTypesPassItsAcceptanceRatios) {
  std::mt19937_64 rng(20240601);
  struct Type {
    const char* name;
    double scale;  // 0: not a U·D·Vᵀ type
  };
  const Type types[] = {
      {"U·D·Vᵀ", 1.0},
      // LAPACK scales its overflow type to ovfl·ulp = 2^970.
      {"U·D·Vᵀ near overflow", std::ldexp(1.0, 970)},
      // Small, but clear of the absolute negligibility threshold realmin/eps
      // = 2^-970 by more than 1/eps (see the next test for LAPACK's own scale).
      {"U·D·Vᵀ at 2^-900", std::ldexp(1.0, -900)},
  };
  SvdRatios worst;
  for (const Matrix& a : {Matrix{}, identity()}) {
    const SvdRatios r = check(a, decompose(a));
    EXPECT_LT(r.worst(), kLapackThreshold);
  }
  for (const Type& t : types) {
    SCOPED_TRACE(t.name);
    for (int sample = 0; sample < 200; ++sample) {
      std::bernoulli_distribution sign;
      const Matrix u = random_orthogonal(rng);
      const Matrix v = random_orthogonal(rng);
      const double d[3] = {1.0, 2.0 / 3.0, 1.0 / 3.0};
      Matrix dm = diag(d[0] * t.scale, d[1] * t.scale, d[2] * t.scale);
      for (int k = 1; k <= 3; ++k)
        if (sign(rng)) el(dm, k, k) = -el(dm, k, k);
      const Matrix a = product(product(u, dm), transpose(v));
      const Decomposition dec = decompose(a);
      const SvdRatios r = check(a, dec);
      ASSERT_LT(r.worst(), kLapackThreshold) << "sample " << sample;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dec.s[k] / t.scale, d[k], 8 * kEps) << "sample " << sample;
      }
      worst.reconstruction = std::max(worst.reconstruction, r.reconstruction);
      worst.u_orthogonality = std::max(worst.u_orthogonality, r.u_orthogonality);
      worst.v_orthogonality = std::max(worst.v_orthogonality, r.v_orthogonality);
    }
  }
  std::printf("worst LAPACK ratios, matrix types: reconstruction %.3f, U %.3f, V %.3f\n",
              worst.reconstruction, worst.u_orthogonality, worst.v_orthogonality);
}

// Below 2^-918 the absolute negligibility threshold realmin/eps = 2^-970 is
// no longer small against the matrix: at LAPACK's own underflow scale for its
// test types (unfl/ulp, which is exactly 2^-970) every superdiagonal element
// counts as negligible and is dropped. U and V stay orthogonal.
TEST_F(SvdTest, AtTheUnderflowScaleElementsAtOrBelowRealminOverEpsAreNegligible) {
  const double tiny = std::ldexp(1.0, -970);
  // The upper-bidiagonal ones at that scale: the superdiagonal is dropped at
  // once and the diagonal is taken as it stands.
  const Matrix bidiagonal = rows(tiny, tiny, 0, 0, tiny, tiny, 0, 0, tiny);
  const Decomposition d = decompose(bidiagonal);
  EXPECT_EQ(d.s, (std::array<double, 3>{tiny, tiny, tiny}));
  EXPECT_EQ(d.stats.sweeps, 0);

  std::mt19937_64 rng(3);
  for (int sample = 0; sample < 50; ++sample) {
    const Matrix a = product(product(random_orthogonal(rng), diag(tiny, tiny * 2 / 3, tiny / 3)),
                             transpose(random_orthogonal(rng)));
    const Decomposition dec = decompose(a);
    const SvdRatios r = check(a, dec);
    EXPECT_LT(r.u_orthogonality, kLapackThreshold);
    EXPECT_LT(r.v_orthogonality, kLapackThreshold);
  }
}

TEST_F(SvdTest, RandomMatricesAndArmJacobiansPassTheAcceptanceRatios) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI);
  SvdRatios worst;
  int most_sweeps = 0;
  for (int sample = 0; sample < 5000; ++sample) {
    const Matrix a = random_matrix(rng);
    const Matrix j = arm_jacobian(angle(rng), angle(rng), angle(rng));
    for (const Matrix* m : {&a, &j}) {
      const Decomposition d = decompose(*m);
      const SvdRatios r = check(*m, d);
      ASSERT_LT(r.worst(), kLapackThreshold) << "sample " << sample;
      worst.reconstruction = std::max(worst.reconstruction, r.reconstruction);
      worst.u_orthogonality = std::max(worst.u_orthogonality, r.u_orthogonality);
      worst.v_orthogonality = std::max(worst.v_orthogonality, r.v_orthogonality);
      if (m == &a) most_sweeps = std::max(most_sweeps, d.stats.sweeps);
    }
  }
  // The shift converges fast: a handful of sweeps in all for random input.
  EXPECT_LE(most_sweeps, 6);
  std::printf(
      "worst LAPACK ratios, random and Jacobians: reconstruction %.3f, U %.3f, V %.3f; "
      "most sweeps %d\n",
      worst.reconstruction, worst.u_orthogonality, worst.v_orthogonality, most_sweeps);
}

// NaN fails every negligibility test, so every pass is a sweep; the 76th pass
// finds 75 sweeps behind it and raises. A NaN in the first column never gets
// that far: its norm fails the test nrm > 0, so the column reflection is
// skipped with s(1) = 0 and the column never enters the bidiagonal.
TEST_F(SvdTest, ANaNInsideNeverConvergesAndHitsTheSweepLimit) {
  for (int position = 0; position < 9; ++position) {
    SCOPED_TRACE(position + 1);
    Matrix a = rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    a[position] = kNaN;
    Decomposition d;
    double s[3];
    const std::string text =
        trapped([&] { eml_xgesvd(site(), raw(a), raw(d.u), s, raw(d.v), d.stats); });
    if (position < 3) {
      EXPECT_EQ(text, kReturned);
      EXPECT_TRUE(std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2]));
      continue;
    }
    EXPECT_TRUE(raised_identifier(text, "Coder:MATLAB:svd_NoConvergence")) << text;
    EXPECT_EQ(d.stats.sweeps, 75);
    EXPECT_EQ(d.stats.convergences, 0);
  }
}

}  // namespace
}  // namespace linalg_test
