// The scalar functions of the platform's math library that chart 2's
// numerics use — absolute value, square root, maximum, the NaN and infinity
// tests — as the single IEEE operations they are, inline.
//
// The platform's versions (muDoubleScalarAbs and company) give the same
// results bit for bit; they are not called here because a call into another
// library per absolute value forces every live floating-point register to be
// saved around it, which cost the decomposition a quarter of its time.
#pragma once

#include <cmath>

inline double math_abs(double x) { return std::fabs(x); }
inline double math_sqrt(double x) { return std::sqrt(x); }
// The larger by a plain compare, as the platform's maximum: b when b > a,
// else a. So a NaN b gives a, and a NaN a gives NaN whatever b is.
inline double math_max(double a, double b) { return b > a ? b : a; }
inline bool math_is_nan(double x) { return std::isnan(x); }
inline bool math_is_inf(double x) { return std::isinf(x); }
