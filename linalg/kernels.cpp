// The vector and rotation kernels: norm, dot product, scaling, axpy, rotation
// construction and application, swap, the matrix product, and the scalar
// wrappers. Every element access is checked, every counted loop's overflow
// flag computed and checked first.
//
// The arithmetic is written one rounded operation at a time, in the order the
// results are specified to (the build forbids contraction into fused
// multiply-adds); a reordering changes the last bits of the decomposition.
#include "linalg/kernels.h"

#include "host/mathutil.h"
#include "linalg/run_time_checks.h"

namespace {

constexpr const char* kSqrtDomainError = "Coder:toolbox:sqrt_domainError";

// The smallest normalized double, 2^-1022: the norm's starting scale.
constexpr double kRealMin = 2.2250738585072014e-308;

template <int N>
double xnrm2(const ChartInstance* in, int32_t n, const double (&x)[N], int32_t ix0) {
  double y = 0.0;
  if (n < 1) return y;
  if (n == 1) return muDoubleScalarAbs(at(in, x, ix0));
  // Starting from realmin rather than 0, a zero element adds 0 to ssq instead
  // of being skipped, and tiny elements are summed relative to realmin.
  double scale = kRealMin;
  const int32_t kend = range_last_index(ix0, n);
  eml_int_forloop_overflow_check(in, ascending_loop_overflows(ix0, kend));
  for (int32_t k = ix0; k <= kend; ++k) {
    const double absxk = muDoubleScalarAbs(at(in, x, k));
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
  return scale * muDoubleScalarSqrt(y);
}

template <int N>
void xscal(const ChartInstance* in, int32_t n, double a, double (&x)[N], int32_t ix0) {
  const int32_t kend = range_last_index(ix0, n);
  eml_int_forloop_overflow_check(in, ascending_loop_overflows(ix0, kend));
  for (int32_t k = ix0; k <= kend; ++k) {
    double& xk = at(in, x, k);
    xk = a * xk;
  }
}

// x and y may be one array (the in-place variant); the callers then pass
// ranges in different columns.
template <int NX, int NY>
void xaxpy(const ChartInstance* in, int32_t n, double a, const double (&x)[NX], int32_t ix0,
           double (&y)[NY], int32_t iy0) {
  // a == 0 is also true for −0; a NaN a is processed.
  if (n < 1 || a == 0.0) return;
  eml_int_forloop_overflow_check(in, ascending_loop_overflows(1, n));
  for (int32_t k = 0; k < n; ++k) {
    const double product = a * at(in, x, ix0 + k);
    double& yk = at(in, y, iy0 + k);
    yk = yk + product;
  }
}

}  // namespace

double eml_xnrm2(const ChartInstance* in, int32_t n, const double (&x)[9], int32_t ix0) {
  return xnrm2(in, n, x, ix0);
}
double eml_xnrm2(const ChartInstance* in, int32_t n, const double (&x)[3], int32_t ix0) {
  return xnrm2(in, n, x, ix0);
}

double eml_xdotc(const ChartInstance* in, int32_t n, const double (&x)[9], int32_t ix0,
                 const double (&y)[9], int32_t iy0) {
  double d = 0.0;
  if (n < 1) return d;
  eml_int_forloop_overflow_check(in, ascending_loop_overflows(1, n));
  for (int32_t k = 0; k < n; ++k) {
    const double product = at(in, x, ix0 + k) * at(in, y, iy0 + k);
    d = d + product;
  }
  return d;
}

void eml_xscal(const ChartInstance* in, int32_t n, double a, double (&x)[9], int32_t ix0) {
  xscal(in, n, a, x, ix0);
}
void eml_xscal(const ChartInstance* in, int32_t n, double a, double (&x)[3], int32_t ix0) {
  xscal(in, n, a, x, ix0);
}

void eml_xaxpy(const ChartInstance* in, int32_t n, double a, double (&x)[9], int32_t ix0,
               int32_t iy0) {
  xaxpy(in, n, a, x, ix0, x, iy0);
}
void eml_xaxpy(const ChartInstance* in, int32_t n, double a, const double (&x)[9], int32_t ix0,
               double (&y)[3], int32_t iy0) {
  xaxpy(in, n, a, x, ix0, y, iy0);
}
void eml_xaxpy(const ChartInstance* in, int32_t n, double a, const double (&x)[3], int32_t ix0,
               double (&y)[9], int32_t iy0) {
  xaxpy(in, n, a, x, ix0, y, iy0);
}

void eml_xrotg(const ChartInstance*, double& a, double& b, double& c, double& s) {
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

void eml_xrot(const ChartInstance* in, double (&x)[9], int32_t ix0, int32_t iy0, double c,
              double s) {
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t k = 0; k < 3; ++k) {
    double& xk = at(in, x, ix0 + k);
    double& yk = at(in, x, iy0 + k);
    const double temp = (c * xk) + (s * yk);
    yk = (c * yk) - (s * xk);
    xk = temp;
  }
}

void eml_xswap(const ChartInstance* in, double (&x)[9], int32_t ix0, int32_t iy0) {
  eml_int_forloop_overflow_check(in, kFixedBoundsLoop);
  for (int32_t k = 0; k < 3; ++k) {
    double& xk = at(in, x, ix0 + k);
    double& yk = at(in, x, iy0 + k);
    const double temp = xk;
    xk = yk;
    yk = temp;
  }
}

void eml_xgemm(const ChartInstance* in, int32_t k, const double (&A)[9], const double (&B)[9],
               double (&C)[9]) {
  for (int32_t cr = 0; cr <= 6; cr += 3) {
    eml_int_forloop_overflow_check(in, ascending_loop_overflows(cr + 1, cr + 3));
    for (int32_t ic = cr + 1; ic <= cr + 3; ++ic) at(in, C, ic) = 0.0;
  }
  // C(i, j) accumulates B(j, l)·A(i, l) over l = 1 … k in ascending order; a
  // zero B(j, l) is skipped, so it adds nothing, not even a NaN product.
  for (int32_t j = 1; j <= 3; ++j) {
    const int32_t cr = 3 * (j - 1);
    const int32_t br = j;
    const int32_t last = saturated_int32(br + 3 * (static_cast<int64_t>(k) - 1));
    int32_t ar = 0;
    eml_int_forloop_overflow_check(in, ascending_step3_loop_overflows(br, last));
    for (int32_t ib = br; ib <= last; ib += 3) {
      const double temp = at(in, B, ib);
      if (temp != 0.0) {
        eml_int_forloop_overflow_check(in, ascending_loop_overflows(cr + 1, cr + 3));
        for (int32_t i = 1; i <= 3; ++i) {
          const double product = temp * at(in, A, ar + i);
          double& c = at(in, C, cr + i);
          c = c + product;
        }
      }
      ar += 3;
    }
  }
}

double eml_scalar_abs(double x) { return muDoubleScalarAbs(x); }

void eml_scalar_sqrt(const ChartInstance* in, double& x) {
  // False for −0 and for NaN: both go on to the square root.
  if (0.0 > x) eml_error(in, kSqrtDomainError);
  x = muDoubleScalarSqrt(x);
}
