// LAPACK's acceptance ratios for a singular value decomposition A = U·S·Vᵀ,
// measured as its test suite does (threshold 35).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/linalg/linalg_test_support.h"

namespace linalg_test {

constexpr double kLapackThreshold = 35.0;

struct SvdRatios {
  double reconstruction = 0;   // ‖A − U·S·Vᵀ‖₁ / (n·‖A‖₁·eps)
  double u_orthogonality = 0;  // ‖I − UᵀU‖₁ / (n·eps)
  double v_orthogonality = 0;  // ‖I − VᵀV‖₁ / (n·eps)
  double worst() const { return std::max({reconstruction, u_orthogonality, v_orthogonality}); }
};

inline double orthogonality_ratio(const Matrix& q) {
  const Matrix qtq = product(transpose(q), q);
  return norm1(difference(identity(), qtq)) / (3 * kEps);
}

inline SvdRatios svd_ratios(const Matrix& a, const Matrix& u, const std::array<double, 3>& s,
                            const Matrix& v) {
  // U·S·Vᵀ in extended precision, so the ratio measures the decomposition.
  Matrix residual{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      long double sum = 0;
      for (int l = 1; l <= 3; ++l) {
        sum += static_cast<long double>(el(u, i, l)) * s[l - 1] * el(v, j, l);
      }
      el(residual, i, j) = static_cast<double>(el(a, i, j) - sum);
    }
  SvdRatios r;
  const double anorm = norm1(a);
  const double resid = norm1(residual);
  // As LAPACK's dbdt01: relative to ‖A‖, kept finite when ‖A‖ is tiny or 0.
  if (anorm == 0) {
    r.reconstruction = resid == 0 ? 0 : 1 / kEps;
  } else if (anorm >= resid) {
    r.reconstruction = (resid / anorm) / (3 * kEps);
  } else if (anorm < 1) {
    r.reconstruction = (std::min(resid, 3 * anorm) / anorm) / (3 * kEps);
  } else {
    r.reconstruction = std::min(resid / anorm, 3.0) / (3 * kEps);
  }
  r.u_orthogonality = orthogonality_ratio(u);
  r.v_orthogonality = orthogonality_ratio(v);
  return r;
}

}  // namespace linalg_test
