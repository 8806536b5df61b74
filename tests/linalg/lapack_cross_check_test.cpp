// A peer cross-check against Debian's LAPACK dgesvd: singular values, rank and
// the pseudo-inverse assembled from dgesvd with the same rank tolerance.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "model/linalg/linalg.h"
#include "tests/linalg/linalg_test_support.h"

extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info,
                        size_t jobu_length, size_t jobvt_length);

namespace linalg_test {
namespace {

struct Reference {
  std::array<double, 3> s{};
  int rank = 0;
  Matrix pinv{};
};

// dgesvd, then X = V(:, 1:r)·diag(1/s(1:r))·U(:, 1:r)ᵀ with r counted as the
// block's pseudo-inverse counts it (s above 3·s(1)·eps).
Reference lapack_reference(const Matrix& a) {
  Matrix work_a = a, u{}, vt{};
  double s[3];
  double work[64];
  const int n = 3, lwork = 64;
  int info = 0;
  dgesvd_("A", "A", &n, &n, work_a.data(), &n, s, u.data(), &n, vt.data(), &n, work, &lwork, &info,
          1, 1);
  EXPECT_EQ(info, 0);
  Reference r;
  r.s = {s[0], s[1], s[2]};
  const double tol = (3.0 * s[0]) * kEps;
  while (r.rank < 3 && s[r.rank] > tol) ++r.rank;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      long double sum = 0;
      for (int l = 1; l <= r.rank; ++l) {
        sum += static_cast<long double>(el(vt, l, i)) / s[l - 1] * el(u, j, l);
      }
      el(r.pinv, i, j) = static_cast<double>(sum);
    }
  return r;
}

using LapackCrossCheck = LinalgTest;

TEST_F(LapackCrossCheck, AgreesWithDgesvdOnThousandsOfMatrices) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI);
  double worst_s = 0, worst_pinv = 0;
  int rank_deficient = 0;
  constexpr int kSamples = 4000;
  for (int sample = 0; sample < kSamples; ++sample) {
    Matrix a;
    switch (sample % 4) {
      case 0:
      case 1:
        a = random_matrix(rng);
        break;
      case 2:
        a = arm_jacobian(angle(rng), angle(rng), angle(rng));
        break;
      case 3: {  // exactly rank 2 or rank 1 in exact arithmetic
        const double d2 = sample % 8 == 3 ? 0.5 : 0.0;
        a = product(product(random_orthogonal(rng), diag(1.0, d2, 0.0)),
                    transpose(random_orthogonal(rng)));
        break;
      }
    }
    SCOPED_TRACE(::testing::Message() << "sample " << sample);
    const Reference ref = lapack_reference(a);
    double u[9], s[3], v[9], x[9];
    eml_xgesvd(site(), raw(a), u, s, v);
    for (int k = 0; k < 3; ++k) {
      const double d = std::fabs(s[k] - ref.s[k]) / (kEps * ref.s[0]);
      worst_s = std::max(worst_s, d);
      ASSERT_LE(d, 8.0) << "s(" << k + 1 << ") " << s[k] << " against " << ref.s[k];
    }
    int rank = 0;
    const double tol = (3.0 * s[0]) * kEps;
    while (rank < 3 && s[rank] > tol) ++rank;
    ASSERT_EQ(rank, ref.rank);
    if (rank < 3) ++rank_deficient;

    pinv(site(), raw(a), x);
    // The pseudo-inverse moves with the conditioning of its retained part; the
    // bound covers the errors of both (dgesvd's assembled inverse is off by up
    // to 70 eps on some well-conditioned samples where ours is within 7).
    const double condition = ref.s[0] / ref.s[ref.rank - 1];
    const double scale = max_abs(ref.pinv);
    double d = 0;
    for (int k = 0; k < 9; ++k) d = std::max(d, std::fabs(x[k] - ref.pinv[k]));
    const double relative = d / (condition * kEps * scale);
    worst_pinv = std::max(worst_pinv, relative);
    ASSERT_LE(relative, 64.0) << "condition " << condition;
  }
  EXPECT_GE(rank_deficient, kSamples / 4 - 10) << "the rank-deficient samples stay so";
  std::printf(
      "cross-check over %d matrices: worst |s - s_lapack| = %.2f eps·s1, worst pinv "
      "difference = %.2f cond·eps·|X|\n",
      kSamples, worst_s, worst_pinv);
}

}  // namespace
}  // namespace linalg_test
