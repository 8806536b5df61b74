// The correctly rounded sin or cos of a double from libquadmath, where quad
// precision can tell it: an independent reference for random arguments.
#pragma once

#include <quadmath.h>

#include <cmath>

namespace sin_cos_test {

enum class Trig { kSin, kCos };

struct QuadReference {
  bool decided;     // whether quad's error bound leaves one rounding only
  double value;     // the correctly rounded double, when decided
  double distance;  // |exact - nearest midpoint| in ulps of value (0 .. 0.5)
};

// libquadmath's sinq and cosq are not correctly rounded in quad, but stay
// within a few quad ulps (2^-112 relative each); 2^-104 leaves room. A
// result whose interval of ±2^-104 holds a midpoint between two doubles is
// undecided here.
inline QuadReference quad_reference(double x, Trig f) {
  const __float128 q =
      f == Trig::kSin ? sinq(static_cast<__float128>(x)) : cosq(static_cast<__float128>(x));
  const __float128 bound = fabsq(q) * static_cast<__float128>(0x1p-104);
  const double low = static_cast<double>(q - bound);  // conversions round to nearest
  const double high = static_cast<double>(q + bound);
  QuadReference r{low == high, static_cast<double>(q), 0.0};
  const double ulp = std::fabs(std::nextafter(r.value, 0.0) - r.value);
  const double offset =
      static_cast<double>((q - static_cast<__float128>(r.value)) / static_cast<__float128>(ulp));
  r.distance = 0.5 - std::fabs(offset);
  return r;
}

}  // namespace sin_cos_test
