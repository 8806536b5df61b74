// Scalar math as plain IEEE operations, and the reference-BLAS plane rotation.
#include "host/runtime/mathutil.h"

#include <cmath>

extern "C" {

// muDoubleScalarSin and muDoubleScalarCos are in sin_cos_memo.cpp.
double muDoubleScalarSqrt(double x) { return std::sqrt(x); }
double muDoubleScalarAbs(double x) { return std::fabs(x); }

// A plain compare: b when b > a, else a. So a NaN b gives a, and a NaN a gives
// a (NaN) whatever b is.
double muDoubleScalarMax(double a, double b) { return b > a ? b : a; }

bool muDoubleScalarIsNaN(double x) { return std::isnan(x); }
bool muDoubleScalarIsInf(double x) { return std::isinf(x); }

// drotg of the reference BLAS (netlib, the version before LAPACK 3.10): the
// rotation [c s; -s c] with c*a + s*b = r and -s*a + c*b = 0, r carrying the
// sign of the larger of a and b in magnitude (of b on a tie). z lets the caller
// rebuild c and s: z = s when |a| > |b|, z = 1/c when |b| >= |a| and c != 0,
// else 1. Every operation rounded on its own, in this order.
void drotg32(double* a, double* b, double* c, double* s) {
  double da = *a;
  double db = *b;
  double roe = db;
  if (std::fabs(da) > std::fabs(db)) roe = da;
  double scale = std::fabs(da) + std::fabs(db);
  double r;
  double z;
  if (scale == 0.0) {
    *c = 1.0;
    *s = 0.0;
    r = 0.0;
    z = 0.0;
  } else {
    double as = da / scale;
    double bs = db / scale;
    double sum = as * as;
    sum = sum + bs * bs;
    r = scale * std::sqrt(sum);
    r = std::copysign(1.0, roe) * r;
    *c = da / r;
    *s = db / r;
    z = 1.0;
    if (std::fabs(da) > std::fabs(db)) z = *s;
    if (std::fabs(db) >= std::fabs(da) && *c != 0.0) z = 1.0 / *c;
  }
  *a = r;
  *b = z;
}

}  // extern "C"
