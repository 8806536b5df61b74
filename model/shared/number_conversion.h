// Reading numbers out of MATLAB arrays the way the library's callers expect:
// doubles truncated toward zero, never undefined for NaN or huge values.
#pragma once

#include <cstddef>

#include "host/runtime/mx.h"

// Truncated toward zero; NaN gives 0, values beyond the int range the nearest end.
int truncated_int(double value);
// Element i of a numeric or logical array as a double (0 for other classes).
double numeric_element(const mxArray* array, std::size_t i);
