// Scalar math and the BLAS rotation the model library imports.
#pragma once

#include "host/runtime/host_api.h"

VARNHOLT_HOST_API_BEGIN
extern "C" {

double muDoubleScalarSin(double x);
double muDoubleScalarCos(double x);
double muDoubleScalarSqrt(double x);
double muDoubleScalarAbs(double x);
double muDoubleScalarMax(double a, double b);  // the larger; NaN handling as a plain compare
bool muDoubleScalarIsNaN(double x);
bool muDoubleScalarIsInf(double x);

// Reference-BLAS drotg: constructs the Givens rotation for (a, b); on return a
// holds r, b the reconstruction value z, c and s the rotation.
void drotg32(double* a, double* b, double* c, double* s);

}  // extern "C"
VARNHOLT_HOST_API_END
