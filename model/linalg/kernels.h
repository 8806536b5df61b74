// The vector and rotation kernels of chart 2's decomposition and
// pseudo-inverse, on 3×3 matrices (9 doubles, column-major) and 3-vectors:
// norm, dot product, scaling, axpy, rotation construction and application,
// swap, the matrix product, and the scalar wrappers.
//
// Each kernel exists once per combination of operand extents among its
// callers; the extent is the array type, and it is what the index checks test
// against. n is the number of elements, ix0 and iy0 are 1-based start indices.
// The check site only names the machine, chart and instance in the checks'
// reports. Every
// element access is checked, every counted loop's overflow flag computed and
// checked first.
//
// The kernels are inline so that the decomposition's constant indices fold
// its checks at compile time. The arithmetic is written one rounded
// operation at a time, in the order the results are specified to (the build
// forbids contraction into fused multiply-adds); a reordering changes the
// last bits of the decomposition.
#pragma once

#include <cstdint>

#include "host/runtime/mathutil.h"
#include "model/linalg/run_time_checks.h"
#include "model/linalg/scalar_math.h"

// Raises "Coder:toolbox:sqrt_domainError"; does not return.
[[noreturn, gnu::cold, gnu::noinline]] void raise_sqrt_domain_error(const CheckSite& site);

// Euclidean norm of x(ix0 … ix0+n−1), scaled against overflow and underflow:
//   double eml_xnrm2(site, n, x (9 or 3), ix0)
// Σ x(ix0+k)·y(iy0+k), k = 0 … n−1, summed in ascending order from 0:
//   double eml_xdotc(site, n, x (9), ix0, y (9), iy0)
// x(ix0 … ix0+n−1) := a·x(…), with no shortcut for a = 0 or 1:
//   void eml_xscal(site, n, a, x (9 or 3), ix0)
// y(iy0+k) := y(iy0+k) + a·x(ix0+k), k = 0 … n−1; nothing when a == 0:
//   void eml_xaxpy(site, n, a, x (9), ix0, iy0)         in place: x is y
//   void eml_xaxpy(site, n, a, x (9), ix0, y (3), iy0)  matrix to vector
//   void eml_xaxpy(site, n, a, x (3), ix0, y (9), iy0)  vector to matrix
// The plane rotation of (a, b): on return a holds r, and c·a + s·b = r,
// −s·a + c·b = 0 for the values passed in; b receives drotg's z, unused:
//   void eml_xrotg(site, a, b, c, s)
// Columns at ix0 and iy0 (three elements each) rotated, or exchanged:
//   void eml_xrot(site, x (9), ix0, iy0, c, s)
//   void eml_xswap(site, x (9), ix0, iy0)
// C := A(:, 1:k)·B(:, 1:k)ᵀ; a zero element of B contributes nothing:
//   void eml_xgemm(site, k, A (9), B (9), C (9))
// |x|; a / b, a plain IEEE division; x := √x, where a negative
// x (not −0, not NaN) raises:
//   double eml_scalar_abs(x), double eml_div(a, b), void eml_scalar_sqrt(site, x)

namespace kernels_detail {

// The smallest normalized double, 2^-1022: the norm's starting scale.
constexpr double kRealMin = 2.2250738585072014e-308;

template <int N>
inline double xnrm2(const CheckSite& site, int32_t n, const double (&x)[N], int32_t ix0) {
  double y = 0.0;
  if (n < 1) return y;
  if (n == 1) return math_abs(at(site, x, ix0));
  // Starting from realmin rather than 0, a zero element adds 0 to ssq instead
  // of being skipped, and tiny elements are summed relative to realmin.
  double scale = kRealMin;
  const int32_t kend = range_last_index(ix0, n);
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(ix0, kend));
  for (int32_t k = ix0; k <= kend; ++k) {
    const double absxk = math_abs(at(site, x, k));
    if (absxk > scale) {
      const double t = scale / absxk;
      y = 1.0 + ((y * t) * t);
      scale = absxk;
    } else {
      // Also a NaN element, which makes the result NaN.
      const double t = absxk / scale;
      y = y + (t * t);
    }
  }
  return scale * math_sqrt(y);
}

template <int N>
inline void xscal(const CheckSite& site, int32_t n, double a, double (&x)[N], int32_t ix0) {
  const int32_t kend = range_last_index(ix0, n);
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(ix0, kend));
  for (int32_t k = ix0; k <= kend; ++k) {
    double& xk = at(site, x, k);
    xk = a * xk;
  }
}

// x and y may be one array (the in-place variant); the callers then pass
// ranges in different columns.
template <int NX, int NY>
inline void xaxpy(const CheckSite& site, int32_t n, double a, const double (&x)[NX], int32_t ix0,
                  double (&y)[NY], int32_t iy0) {
  // a == 0 is also true for −0; a NaN a is processed.
  if (n < 1 || a == 0.0) return;
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(1, n));
  for (int32_t k = 0; k < n; ++k) {
    const double product = a * at(site, x, ix0 + k);
    double& yk = at(site, y, iy0 + k);
    yk = yk + product;
  }
}

}  // namespace kernels_detail

inline double eml_xnrm2(const CheckSite& site, int32_t n, const double (&x)[9], int32_t ix0) {
  return kernels_detail::xnrm2(site, n, x, ix0);
}
inline double eml_xnrm2(const CheckSite& site, int32_t n, const double (&x)[3], int32_t ix0) {
  return kernels_detail::xnrm2(site, n, x, ix0);
}

inline double eml_xdotc(const CheckSite& site, int32_t n, const double (&x)[9], int32_t ix0,
                        const double (&y)[9], int32_t iy0) {
  double d = 0.0;
  if (n < 1) return d;
  eml_int_forloop_overflow_check(site, ascending_loop_overflows(1, n));
  for (int32_t k = 0; k < n; ++k) {
    const double product = at(site, x, ix0 + k) * at(site, y, iy0 + k);
    d = d + product;
  }
  return d;
}

inline void eml_xscal(const CheckSite& site, int32_t n, double a, double (&x)[9], int32_t ix0) {
  kernels_detail::xscal(site, n, a, x, ix0);
}
inline void eml_xscal(const CheckSite& site, int32_t n, double a, double (&x)[3], int32_t ix0) {
  kernels_detail::xscal(site, n, a, x, ix0);
}

inline void eml_xaxpy(const CheckSite& site, int32_t n, double a, double (&x)[9], int32_t ix0,
                      int32_t iy0) {
  kernels_detail::xaxpy(site, n, a, x, ix0, x, iy0);
}
inline void eml_xaxpy(const CheckSite& site, int32_t n, double a, const double (&x)[9], int32_t ix0,
                      double (&y)[3], int32_t iy0) {
  kernels_detail::xaxpy(site, n, a, x, ix0, y, iy0);
}
inline void eml_xaxpy(const CheckSite& site, int32_t n, double a, const double (&x)[3], int32_t ix0,
                      double (&y)[9], int32_t iy0) {
  kernels_detail::xaxpy(site, n, a, x, ix0, y, iy0);
}

inline void eml_xrotg(const CheckSite&, double& a, double& b, double& c, double& s) {
  double a_local = a;
  double b_local = b;
  double c_local = 0.0;
  double s_local = 0.0;
  drotg32(&a_local, &b_local, &c_local, &s_local);
  a = a_local;
  b = b_local;
  c = c_local;
  s = s_local;
}

inline void eml_xrot(const CheckSite& site, double (&x)[9], int32_t ix0, int32_t iy0, double c,
                     double s) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 0; k < 3; ++k) {
    double& xk = at(site, x, ix0 + k);
    double& yk = at(site, x, iy0 + k);
    const double temp = (c * xk) + (s * yk);
    yk = (c * yk) - (s * xk);
    xk = temp;
  }
}

inline void eml_xswap(const CheckSite& site, double (&x)[9], int32_t ix0, int32_t iy0) {
  eml_int_forloop_overflow_check(site, kFixedBoundsLoop);
  for (int32_t k = 0; k < 3; ++k) {
    double& xk = at(site, x, ix0 + k);
    double& yk = at(site, x, iy0 + k);
    const double temp = xk;
    xk = yk;
    yk = temp;
  }
}

inline void eml_xgemm(const CheckSite& site, int32_t k, const double (&A)[9], const double (&B)[9],
                      double (&C)[9]) {
  for (int32_t cr = 0; cr <= 6; cr += 3) {
    eml_int_forloop_overflow_check(site, ascending_loop_overflows(cr + 1, cr + 3));
    for (int32_t ic = cr + 1; ic <= cr + 3; ++ic) at(site, C, ic) = 0.0;
  }
  // C(i, j) accumulates B(j, l)·A(i, l) over l = 1 … k in ascending order; a
  // zero B(j, l) is skipped, so it adds nothing, not even a NaN product.
  for (int32_t j = 1; j <= 3; ++j) {
    const int32_t cr = 3 * (j - 1);
    const int32_t br = j;
    const int32_t last = saturated_int32(br + 3 * (static_cast<int64_t>(k) - 1));
    int32_t ar = 0;
    eml_int_forloop_overflow_check(site, ascending_step3_loop_overflows(br, last));
    for (int32_t ib = br; ib <= last; ib += 3) {
      const double temp = at(site, B, ib);
      if (temp != 0.0) {
        eml_int_forloop_overflow_check(site, ascending_loop_overflows(cr + 1, cr + 3));
        for (int32_t i = 1; i <= 3; ++i) {
          const double product = temp * at(site, A, ar + i);
          double& c = at(site, C, cr + i);
          c = c + product;
        }
      }
      ar += 3;
    }
  }
}

// The platform's absolute value and square root are called through
// scalar_math.h's inline IEEE operations, which give the same bits.
inline double eml_scalar_abs(double x) { return math_abs(x); }

inline double eml_div(double a, double b) { return a / b; }

inline void eml_scalar_sqrt(const CheckSite& site, double& x) {
  // False for −0 and for NaN: both go on to the square root.
  if (0.0 > x) [[unlikely]] {
    raise_sqrt_domain_error(site);
  }
  x = math_sqrt(x);
}
