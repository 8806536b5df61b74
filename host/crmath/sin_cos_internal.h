// The two evaluations behind correctly_rounded_sin/cos, for tests and benchmarks
// that check one against the other.
#pragma once

#include "host/runtime/host_api.h"

VARNHOLT_HOST_API_BEGIN
namespace varnholt::sincos {

enum class Function { kSin, kCos };

// The double-double evaluation: true and the correctly rounded result in
// *result when its error bound decides the rounding, false otherwise (then
// *result is untouched). Finite x only.
bool fast_sin_cos(double x, Function f, double* result);

// The double-double evaluation of sin and cos together: each result correctly
// rounded where the error bound decides it, a NaN where it does not (as
// fast_sin_cos would refuse that one). Finite x with |x| >= 2^-27 only (cos
// needs its fast path from there), and the sin result holds from 2^-26 up.
void fast_sin_and_cos(double x, double* sin, double* cos);

// The exact multi-word evaluation (256-bit fixed point, 512 bits if that cannot
// decide). Finite x with |x| >= 2^-26 only.
double exact_sin_cos(double x, Function f);

// The 512-bit evaluation alone, which no known argument needs: for its tests.
double exact_sin_cos_512(double x, Function f);

}  // namespace varnholt::sincos
VARNHOLT_HOST_API_END
