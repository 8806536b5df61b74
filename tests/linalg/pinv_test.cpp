// The pseudo-inverse: the rank decision at its tolerance, the known inverses,
// the refusal of non-finite input, and the Penrose conditions on random
// matrices.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "host/standin/test_hooks.h"
#include "model/linalg/linalg.h"
#include "tests/linalg/linalg_test_support.h"

namespace linalg_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class PinvTest : public LinalgTest {
 protected:
  Matrix pinv_of(const Matrix& a) {
    Matrix x;
    x.fill(99);
    pinv(site(), raw(a), raw(x));
    return x;
  }
};

TEST_F(PinvTest, KnownPseudoInverses) {
  struct Case {
    const char* name;
    Matrix a;
    Matrix x;
    double tolerance;  // largest element difference allowed
  };
  const Case cases[] = {
      {"identity", identity(), identity(), 0},
      {"zero", Matrix{}, Matrix{}, 0},
      {"diag(2, 0, 0): rank 1", diag(2, 0, 0), diag(0.5, 0, 0), 0},
      {"diag(1, 2, 3)", diag(1, 2, 3), diag(1, 0.5, 0.3333333333333333), 0},
      {"diag(-2, 1, 1)", diag(-2, 1, 1), diag(-0.5, 1, 1), 0},
      // 1e-16 is below tol = 3·1·eps: dropped, not inverted.
      {"diag(1, 1e-16, 1): rank 2", diag(1, 1e-16, 1), diag(1, 0, 1), 0},
      {"rank 1, s1 = √70", rows(1, 2, 3, 2, 4, 6, 0, 0, 0),
       rows(1 / 70.0, 2 / 70.0, 0, 2 / 70.0, 4 / 70.0, 0, 3 / 70.0, 6 / 70.0, 0), 4 * kEps},
      {"rank 2, zero third row", rows(1, 2, 3, 4, 5, 6, 0, 0, 0),
       rows(-17 / 18.0, 8 / 18.0, 0, -2 / 18.0, 2 / 18.0, 0, 13 / 18.0, -4 / 18.0, 0), 16 * kEps},
      {"chart 2's Jacobian at q = 0", rows(-0.3, -0.5, -0.5, 1.2, -0.0, -0.0, 0, -1.2, -0.2),
       rows(0, 5 / 6.0, 0, 0.4, 0.1, -1, -2.4, -0.6, 1), 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix x = pinv_of(c.a);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(x[k], c.x[k], c.tolerance) << "element " << k + 1;
  }
}

TEST_F(PinvTest, TheRankCountsSingularValuesStrictlyAboveTheTolerance) {
  // tol = (3·s1)·eps, eps = 2^-52 whatever s1 is: 6.661338147750939e-16 for
  // s1 = 1 and 1.3322676295501878e-15 for s1 = 2.
  const double tol = (3.0 * 1.0) * kEps;
  struct Case {
    double d2;
    double x2;  // the second diagonal element of the result
  };
  const Case cases[] = {{tol, 0},  // equal to tol: not counted
                        {std::nextafter(tol, 1.0), 1 / std::nextafter(tol, 1.0)},
                        {std::nextafter(tol, 0.0), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d2);
    const Matrix x = pinv_of(diag(1, c.d2, 0));
    EXPECT_EQ(x, diag(1, c.x2, 0));
  }
}

TEST_F(PinvTest, NonFiniteInputIsRefusedBeforeAnyDecomposition) {
  struct Placement {
    int position;  // 1-based storage position
    double value;
  };
  std::vector<std::vector<Placement>> cases;
  for (int k = 1; k <= 9; ++k) {
    cases.push_back({{k, kNaN}});
    cases.push_back({{k, kInf}});
    cases.push_back({{k, -kInf}});
  }
  cases.push_back({{1, kNaN}, {5, kInf}});
  for (const auto& placements : cases) {
    Matrix a = rows(-0.3, -0.5, -0.5, 1.2, -0.0, -0.0, 0, -1.2, -0.2);
    for (const Placement& p : placements) a[p.position - 1] = p.value;
    SCOPED_TRACE(::testing::Message()
                 << "position " << placements[0].position << " = " << placements[0].value);
    Matrix x;
    // The decomposition would raise on a NaN only after 75 sweeps; the
    // identifier shows which check stopped the step.
    host::faults::disarm();  // restarts the count of MATLAB calls
    const std::string text = trapped([&] { pinv(site(), raw(a), raw(x)); });
    EXPECT_TRUE(raised_identifier(text, "Coder:MATLAB:svd_matrixWithNaNInf")) << text;
    EXPECT_EQ(host::faults::calls(), 2) << "one \"message\" and one \"error\": raised once";
    EXPECT_EQ(x, Matrix{}) << "X was cleared and nothing more";
  }
}

// ‖AXA − A‖ and ‖XAX − X‖ grow with the conditioning of A: a fixed bound fails
// on the ill-conditioned samples, a bound of 10·cond·eps does not.
TEST_F(PinvTest, PenroseConditionsHoldOnRandomMatricesRelativeToTheirConditioning) {
  std::mt19937_64 rng(11);
  double worst = 0;
  for (int sample = 0; sample < 2000; ++sample) {
    const Matrix a = random_matrix(rng);
    double u[9], s[3], v[9];
    eml_xgesvd(site(), raw(a), u, s, v);
    const double condition = s[0] / s[2];
    const Matrix x = pinv_of(a);
    const double axa = max_abs(difference(product(product(a, x), a), a)) / max_abs(a);
    const double xax = max_abs(difference(product(product(x, a), x), x)) / max_abs(x);
    const double relative = std::max(axa, xax) / (condition * kEps);
    worst = std::max(worst, relative);
    ASSERT_LE(relative, 10.0) << "sample " << sample << ", cond " << condition;
  }
  std::printf("worst Penrose residual: %.3f cond·eps\n", worst);
}

// The arm's singular pose q3 = −atan 2.5 (0.5·cos q3 + 0.2·sin q3 = 0): two
// singular values above the tolerance, one below; the dropped direction
// leaves the rates finite.
TEST_F(PinvTest, TheArmsSingularPoseHasRankTwo) {
  const Matrix j = arm_jacobian(0, 0, -std::atan(2.5));
  double u[9], s[3], v[9];
  eml_xgesvd(site(), raw(j), u, s, v);
  const double tol = (3.0 * s[0]) * kEps;
  EXPECT_GT(s[1], tol);
  EXPECT_LE(s[2], tol);
  const Matrix x = pinv_of(j);
  // X·J is the projection onto the two retained directions: trace 2.
  const Matrix p = product(x, j);
  EXPECT_NEAR(el(p, 1, 1) + el(p, 2, 2) + el(p, 3, 3), 2.0, 1e-14);
  for (double e : x) EXPECT_TRUE(std::isfinite(e));
}

}  // namespace
}  // namespace linalg_test
