// The decomposition and the pseudo-inverse against the plain second
// implementation of reference_pinv.h, bit for bit: every element of U, s, V
// and X, signed zeros included, the pass counts of the main loop, and which
// error stops a call. The matrices are chosen to reach every branch: random
// ones, arm Jacobians, small integers (ties, exact zeros, rank deficiency),
// signed zeros, repeated and missing singular values, the extremes of the
// exponent range, subnormals, and NaN or infinity for the decomposition's own
// behaviour past the caller's finite check.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/runtime/mathutil.h"
#include "model/linalg/linalg.h"
#include "tests/linalg/linalg_test_support.h"
#include "tests/linalg/reference_pinv.h"

namespace linalg_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal bits, or both NaN (a NaN's sign and payload depend on operand order
// the compiler may choose for a commutative operation).
bool same(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string bits(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", x, x);
  return text;
}

// The first element where two arrays differ, or "" when none does.
template <int N>
std::string first_difference(const char* what, const double* ours, const double* theirs) {
  for (int k = 0; k < N; ++k) {
    if (!same(ours[k], theirs[k])) {
      return std::string(what) + "[" + std::to_string(k) + "]: " + bits(ours[k]) + " against " +
             bits(theirs[k]);
    }
  }
  return "";
}

std::string describe(const Matrix& a) {
  std::string text = "A (column-major) =";
  for (double v : a) text += " " + bits(v);
  return text;
}

// The sample set, by family; every family is deterministic.
struct Family {
  const char* name;
  std::vector<Matrix> matrices;
};

std::vector<Family> sample_families() {
  std::mt19937_64 rng(20250611);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI);
  std::uniform_int_distribution<int> small_int(-2, 2);
  std::uniform_int_distribution<int> position(0, 8);
  std::bernoulli_distribution coin;
  std::vector<Family> families;

  Family random{"uniform in [-1, 1]", {}};
  for (int k = 0; k < 1500; ++k) random.matrices.push_back(random_matrix(rng));
  families.push_back(random);

  Family arm{"arm Jacobians", {}};
  for (int k = 0; k < 800; ++k) {
    arm.matrices.push_back(arm_jacobian(angle(rng), angle(rng), angle(rng)));
  }
  // The singular poses: rho = 0 needs a solve, 0.5·cos q3 + 0.2·sin q3 = 0 does not.
  for (double q1 : {0.0, 0.7, -2.1}) {
    arm.matrices.push_back(arm_jacobian(q1, 0.0, -std::atan(2.5)));
    arm.matrices.push_back(arm_jacobian(q1, 1.0, M_PI - std::atan(2.5)));
    arm.matrices.push_back(arm_jacobian(q1, 0.0, 0.0));
  }
  families.push_back(arm);

  // Small integers: exact zeros, equal elements, rank 0 … 3, ties in every
  // comparison of the reduction and the ordering.
  Family integers{"integers in [-2, 2]", {}};
  for (int k = 0; k < 1200; ++k) {
    Matrix a;
    for (double& v : a) v = small_int(rng);
    integers.matrices.push_back(a);
  }
  families.push_back(integers);

  // Signed zeros with ones: the sign of a zero steers the reflections' signs.
  Family zeros{"signed zeros and ones", {}};
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.0, -0.0};
  std::uniform_int_distribution<int> pick(0, 5);
  for (int k = 0; k < 600; ++k) {
    Matrix a;
    for (double& v : a) v = values[pick(rng)];
    zeros.matrices.push_back(a);
  }
  families.push_back(zeros);

  // Sparse: a random matrix with a random set of elements zeroed (zero rows,
  // columns, diagonals; already bidiagonal or diagonal forms).
  Family sparse{"random with zeroed elements", {}};
  for (int k = 0; k < 800; ++k) {
    Matrix a = random_matrix(rng);
    const int zeroed = 1 + k % 7;
    for (int z = 0; z < zeroed; ++z) a[position(rng)] = coin(rng) ? 0.0 : -0.0;
    sparse.matrices.push_back(a);
  }
  families.push_back(sparse);

  // U·D·Vᵀ with repeated, missing and clustered singular values.
  Family spectra{"chosen singular values", {}};
  const double spectrum[][3] = {{1, 1, 1},
                                {2, 2, 1},
                                {2, 1, 1},
                                {1, 1, 0},
                                {1, 0, 0},
                                {1, 0.5, 0},
                                {1, 1e-8, 0},
                                {1, 1e-15, 1e-16},
                                {1, 1e-17, 0},
                                {3, 3, 3e-16},
                                {1, 1 - 1e-15, 1 - 2e-15}};
  for (int k = 0; k < 770; ++k) {
    const double* d = spectrum[k % 11];
    spectra.matrices.push_back(product(product(random_orthogonal(rng), diag(d[0], d[1], d[2])),
                                       transpose(random_orthogonal(rng))));
  }
  families.push_back(spectra);

  // The ends of the exponent range: scaled random matrices, and elements of
  // widely different magnitude.
  Family scales{"extreme scales", {}};
  for (int exponent : {-1070, -1040, -1022, -990, -970, -969, -960, -920, -900, -600, 600, 900, 960,
                       1000, 1010, 1020}) {
    for (int k = 0; k < 40; ++k) {
      Matrix a = random_matrix(rng);
      for (double& v : a) v = std::ldexp(v, exponent);
      scales.matrices.push_back(a);
    }
  }
  std::uniform_real_distribution<double> wide(-60.0, 60.0);
  for (int k = 0; k < 400; ++k) {
    Matrix a;
    for (double& v : a) v = (coin(rng) ? 1.0 : -1.0) * std::exp2(wide(rng));
    scales.matrices.push_back(a);
  }
  families.push_back(scales);

  // Near the top of the range the algorithm's own sums overflow (the
  // reduction's dot products, the rotation generator's |a| + |b|): some
  // finite matrices give NaN values and some never converge. Both ways must
  // be the same ways.
  Family overflow{"near overflow", {}};
  std::uniform_int_distribution<int> high_exponent(1015, 1023);
  for (int k = 0; k < 600; ++k) {
    Matrix a;
    for (double& v : a) v = std::ldexp(uniform(rng), high_exponent(rng));
    overflow.matrices.push_back(a);
  }
  // Found by search: three that reach the sweep limit, three whose
  // reduction already overflows into NaN.
  const Matrix found[] = {
      {-0x1.890b45dd566e6p+1016, 0x1.9d1d0b146e08cp+1022, -0x1.bcf91f277927p+1019,
       -0x1.61ade1c03a2e9p+1021, -0x1.5c5b108208a22p+1015, 0x1.ff3d5d41dd8d2p+1022,
       0x1.707dc62e36b08p+1017, -0x1.0d9ceb26f3f0cp+1015, -0x1.46eb44f667952p+1020},
      {0x1.5ad17f16b5d14p+1021, 0x1.f12355e0c1752p+1015, 0x1.f3b12e670793ep+1016,
       0x1.b9bce9f51db4p+1010, 0x1.f10c025705bc2p+1016, 0x1.fa29040ae7432p+1022,
       0x1.b4e95c34cecc8p+1014, -0x1.36ad46a142fap+1016, -0x1.dc6ba8a6c3794p+1021},
      {0x1.10e30a2776ffp+1017, 0x1.33a01cf7d0334p+1019, -0x1.84beffdcc3a67p+1016,
       0x1.ef8ed54c46f3ap+1022, -0x1.e9c98e54fa58cp+1021, -0x1.7485f788bab37p+1017,
       -0x1.3552f9a014793p+1016, -0x1.75db79b343f8p+1011, 0x1.0e3ac4af5f128p+1015},
      {-0x1.469844306049fp+1016, -0x1.e1cae0dc11dd1p+1018, 0x1.5045d18c92c7p+1014,
       -0x1.d033815da503fp+1022, 0x1.5090eab19e0b4p+1021, -0x1.a8c73fb78fad7p+1016,
       -0x1.56c6c3cb361fcp+1022, 0x1.447fc0a404fbep+1015, -0x1.c57c66a6b1fecp+1020},
      {0x1.95d9a7fb36edcp+1015, -0x1.4d06dba341d74p+1021, 0x1.db140a7de805p+1014,
       -0x1.ff80084c15c2cp+1022, -0x1.d6c02af4e8bf4p+1017, 0x1.933f4caaecdcp+1015,
       -0x1.0aa90bb67d46ep+1022, -0x1.269f50a116dcdp+1014, 0x1.b9ac81d08a072p+1017},
      {0x1.d82d5bec76dp+1014, -0x1.6a9c5662742e8p+1016, 0x1.4c116acf95f98p+1020,
       0x1.ca155f2a0dfc6p+1022, -0x1.f23d60448415cp+1022, 0x1.f33bf7e6c923p+1012,
       -0x1.c203bddc4ea0fp+1014, -0x1.34baea9f2270cp+1012, 0x1.9ffdeb2a9019cp+1020}};
  for (const Matrix& a : found) overflow.matrices.push_back(a);
  families.push_back(overflow);

  Family structured{"structured", {}};
  Matrix ones;
  ones.fill(1.0);
  for (const Matrix& a :
       {Matrix{}, identity(), ones, diag(1, 2, 3), diag(3, 2, 1), diag(-2, 1, 1), diag(1, 1e-16, 1),
        diag(2, 0, 0), diag(0, 0, 2), diag(0, 2, 0), diag(-0.0, -0.0, -0.0), diag(1, -1, 1),
        rows(1, 1, 0, 0, 1, 1, 0, 0, 1), rows(1, 2, 3, 4, 5, 6, 0, 0, 0),
        rows(1, 2, 3, 2, 4, 6, 0, 0, 0), rows(1, 2, 3, 4, 5, 6, 7, 8, 9),
        rows(0, 0, 1, 0, 1, 0, 1, 0, 0), rows(0, 1, 0, 0, 0, 1, 0, 0, 0),
        rows(0, 0, 0, 0, 0, 0, 0, 0, 1), rows(0, 0, 0, 0, 0, 0, 1, 0, 0),
        rows(-0.3, -0.5, -0.5, 1.2, -0.0, -0.0, 0, -1.2, -0.2),
        rows(1e-310, 0, 0, 0, 1e-310, 0, 0, 0, 1e-310),
        rows(std::numeric_limits<double>::denorm_min(), 1, 0, 0, 0, 0, 0, 0, 0),
        rows(std::numeric_limits<double>::max(), 0, 0, 0, 1, 0, 0, 0, 1),
        rows(1, 1e-300, 0, 0, 1, 1e-300, 0, 0, 1),
        // A singular value equal to the rank tolerance (3·1)·eps, and a zero
        // matrix, where the tolerance is 0: neither counts.
        diag(1, 6.661338147750939e-16, 0), diag(-6.661338147750939e-16, 1, 1),
        // Elements exactly at the negligibility threshold realmin/eps = 2^-970,
        // on the superdiagonal and on the diagonal, against a unit matrix.
        rows(1, 0x1p-970, 0, 0, 1, 0x1p-970, 0, 0, 1), rows(1, 1, 0, 0, 0x1p-970, 1, 0, 0, 1),
        rows(0x1p-970, 0x1p-970, 0, 0, 0x1p-970, 0x1p-970, 0, 0, 0x1p-970),
        rows(1, 0x1.0000000000001p-970, 0, 0, 1, 0x1.fffffffffffffp-971, 0, 0, 1),
        // s(3) = 2^-970 where eps·|e(2)| is smaller still: only the absolute
        // test finds it negligible.
        rows(0x1p-900, 0x1p-930, 0, 0, 0x1p-900, 0x1p-930, 0, 0, 0x1p-970)}) {
    structured.matrices.push_back(a);
  }
  families.push_back(structured);
  return families;
}

// NaN and infinity at chosen places, for the decomposition called directly.
std::vector<Matrix> non_finite_matrices() {
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int> position(0, 8);
  std::vector<Matrix> matrices;
  for (double bad : {kNaN, kInf, -kInf}) {
    for (int k = 0; k < 9; ++k) {
      Matrix a = rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
      a[k] = bad;
      matrices.push_back(a);
      Matrix b = random_matrix(rng);
      b[k] = bad;
      b[position(rng)] = 0.0;
      matrices.push_back(b);
      Matrix c = identity();
      c[k] = bad;
      matrices.push_back(c);
    }
  }
  return matrices;
}

class ReferenceCrossCheck : public LinalgTest {
 protected:
  // eml_xgesvd against the reference: "" when they agree in everything.
  std::string compare_decomposition(const Matrix& a) {
    const reference::Svd want = reference::svd(a.data());
    double u[9], s[3], v[9];
    SvdStats stats;
    const std::string text = trapped([&] { eml_xgesvd(site(), raw(a), u, s, v, stats); });
    std::string d;
    if (!want.converged) {
      if (!raised_identifier(text, "Coder:MATLAB:svd_NoConvergence")) {
        return "the reference does not converge, the routine gave: " + text;
      }
    } else if (text != kReturned) {
      return "the reference converges, the routine raised: " + text;
    } else {
      d = first_difference<3>("s", s, want.s);
      if (d.empty()) d = first_difference<9>("U", u, want.u);
      if (d.empty()) d = first_difference<9>("V", v, want.v);
    }
    // The counts up to the raise as well: the limit is 75 sweeps, not 76.
    if (d.empty() && (stats.sweeps != want.sweeps || stats.deflations != want.deflations ||
                      stats.splits != want.splits || stats.convergences != want.convergences ||
                      stats.sweeps_before_first != want.sweeps_before_first)) {
      d = "pass counts differ: sweeps " + std::to_string(stats.sweeps) + "/" +
          std::to_string(want.sweeps) + ", deflations " + std::to_string(stats.deflations) + "/" +
          std::to_string(want.deflations) + ", splits " + std::to_string(stats.splits) + "/" +
          std::to_string(want.splits);
    }
    return d;
  }

  std::string compare_pinv(const Matrix& a) {
    const reference::Pinv want = reference::pinv(a.data());
    double x[9];
    const std::string text = trapped([&] { pinv(site(), raw(a), x); });
    switch (want.outcome) {
      case reference::PinvOutcome::kNotFinite:
        return raised_identifier(text, "Coder:MATLAB:svd_matrixWithNaNInf")
                   ? ""
                   : "expected the non-finite refusal, got: " + text;
      case reference::PinvOutcome::kNoConvergence:
        return raised_identifier(text, "Coder:MATLAB:svd_NoConvergence")
                   ? ""
                   : "expected no convergence, got: " + text;
      case reference::PinvOutcome::kDone:
        break;
    }
    if (text != kReturned) return "the reference returns, the routine raised: " + text;
    return first_difference<9>("X", x, want.x);
  }
};

TEST_F(ReferenceCrossCheck, DecompositionAndPseudoInverseAgreeBitForBit) {
  int total = 0, sweeps = 0, deflations = 0, splits = 0, rank_deficient = 0, not_converged = 0;
  for (const Family& family : sample_families()) {
    SCOPED_TRACE(family.name);
    int mismatches = 0;
    for (const Matrix& a : family.matrices) {
      ++total;
      const std::string svd_difference = compare_decomposition(a);
      const std::string pinv_difference = compare_pinv(a);
      if (!svd_difference.empty() || !pinv_difference.empty()) {
        // The first few are enough to see the fault.
        if (++mismatches <= 3) {
          ADD_FAILURE() << describe(a) << "\n  decomposition: " << svd_difference
                        << "\n  pseudo-inverse: " << pinv_difference;
        }
      }
      const reference::Svd d = reference::svd(a.data());
      sweeps += d.sweeps;
      deflations += d.deflations;
      splits += d.splits;
      if (!d.converged) ++not_converged;
      if (d.converged && reference::pinv(a.data()).rank < 3) ++rank_deficient;
    }
    EXPECT_EQ(mismatches, 0) << "of " << family.matrices.size();
  }
  // The sample reaches every case of the main loop many times over.
  EXPECT_GT(sweeps, 1000);
  EXPECT_GT(deflations, 100);
  EXPECT_GT(splits, 20);
  EXPECT_GT(rank_deficient, 500);
  EXPECT_GE(not_converged, 3) << "finite matrices that reach the sweep limit";
  std::printf(
      "bit-for-bit over %d matrices: %d sweeps, %d deflations, %d splits; %d of rank "
      "below 3; %d reach the sweep limit\n",
      total, sweeps, deflations, splits, rank_deficient, not_converged);
}

// Past the caller's finite check the decomposition runs on; NaN and infinity
// must still take the same branches and the same sweep limit.
TEST_F(ReferenceCrossCheck, NonFiniteInputTakesTheSamePathsAsTheReference) {
  int raised = 0;
  for (const Matrix& a : non_finite_matrices()) {
    EXPECT_EQ(compare_decomposition(a), "") << describe(a);
    EXPECT_EQ(compare_pinv(a), "") << describe(a);
    if (!reference::svd(a.data()).converged) ++raised;
  }
  EXPECT_GT(raised, 0) << "some of them reach the sweep limit";
}

// The platform's rotation generator is the reference BLAS drotg, bit for bit,
// including its reconstruction value z and the ties |a| = |b|.
TEST(ReferenceRotation, PlatformDrotgIsTheReferenceDrotg) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::vector<std::pair<double, double>> pairs = {
      {0, 0},    {-0.0, 0}, {0, -0.0}, {-0.0, -0.0}, {1, 1}, {-1, 1},           {1, -1},
      {-1, -1},  {3, 4},    {0, -2},   {-2, 0},      {5, 0}, {1e-320, -1e-320}, {1e308, 1e308},
      {kInf, 1}, {1, kNaN}, {kNaN, 1}, {-kInf, kInf}};
  for (int k = 0; k < 3000; ++k) {
    const double a = std::ldexp(uniform(rng), k % 3 == 0 ? exponent(rng) : 0);
    // Every fifth pair a tie |a| = |b|.
    const double b =
        k % 5 == 0 ? (k % 2 ? a : -a) : std::ldexp(uniform(rng), k % 3 == 1 ? exponent(rng) : 0);
    pairs.push_back({a, b});
  }
  for (const auto& [a0, b0] : pairs) {
    double a = a0, b = b0, c = 0, s = 0;
    drotg32(&a, &b, &c, &s);
    double ra = a0, rb = b0, rc = 0, rs = 0;
    reference::drotg(ra, rb, rc, rs);
    EXPECT_TRUE(same(a, ra) && same(b, rb) && same(c, rc) && same(s, rs))
        << "(" << bits(a0) << ", " << bits(b0) << "): r " << bits(a) << "/" << bits(ra) << ", z "
        << bits(b) << "/" << bits(rb) << ", c " << bits(c) << "/" << bits(rc) << ", s " << bits(s)
        << "/" << bits(rs);
  }
}

}  // namespace
}  // namespace linalg_test
