// pinv: the Moore–Penrose pseudo-inverse of a 3×3 matrix from its singular
// value decomposition, X = V(:, 1:r)·diag(1/s(1:r))·U(:, 1:r)ᵀ, where r counts
// the singular values above 3·s(1)·eps. A rank-deficient matrix gives the
// least-norm inverse instead of a division by zero.
#include "model/linalg/kernels.h"
#include "model/linalg/linalg.h"
#include "model/linalg/run_time_checks.h"
#include "model/linalg/scalar_math.h"

namespace {

constexpr const char* kSvdMatrixWithNaNInf = "Coder:MATLAB:svd_matrixWithNaNInf";

constexpr double kEps = 2.220446049250313e-16;  // 2^-52, not the spacing at s(1)
constexpr double kDimension = 3.0;              // the larger of rows and columns

}  // namespace

void pinv(const CheckSite& site, const double (&A)[9], double (&X)[9]) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) at(site, X, k) = 0.0;

  // The first element that is not finite raises; the rest are not examined.
  // The platform's IsInf and IsNaN tests, as the inline IEEE tests they are
  // (scalar_math.h).
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) {
    const double a = at(site, A, k);
    if (math_is_inf(a) || math_is_nan(a)) eml_error(site, kSvdMatrixWithNaNInf);
  }

  double copy[9];
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) at(site, copy, k) = at(site, A, k);
  double U[9];
  double s[3];
  double V[9];
  eml_xgesvd(site, copy, U, s, V);

  double S[9];
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) at(site, S, k) = 0.0;
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) at(site, S, k, k) = at(site, s, k);

  // Three units of 2^-52 relative to the largest singular value, multiplied
  // in this order.
  const double tol = (kDimension * at(site, S, 1, 1)) * kEps;

  // s is sorted descending: count while above tol (strictly).
  int32_t r = 0;
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 3; ++k) {
    if (!(at(site, S, k, k) > tol)) break;
    r = r + 1;
  }
  if (r == 0) return;  // the zero matrix: X stays zero

  eml_int_forloop_overflow_check(site, ascending_loop_overflows(1, r));
  for (int32_t j = 1; j <= r; ++j) {
    const double z = 1.0 / at(site, S, j, j);
    eml_xscal(site, 3, z, V, 3 * (j - 1) + 1);
  }

  double scaled_V[9];
  double U_copy[9];
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 1; k <= 9; ++k) {
    at(site, scaled_V, k) = at(site, V, k);
    at(site, U_copy, k) = at(site, U, k);
  }
  eml_xgemm(site, r, scaled_V, U_copy, X);
}
