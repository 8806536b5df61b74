// Sine and cosine of a double, correctly rounded (to nearest, ties to even) for
// every finite argument, from IEEE double and integer arithmetic only: the same
// bits on every platform, whatever its C library.
#pragma once

#include "host/runtime/host_api.h"

#include <cstdint>

VARNHOLT_HOST_API_BEGIN
namespace varnholt {

// sin and cos in radians. NaN for NaN (the same NaN, made quiet) and for ±Inf
// (the NaN with its sign bit set, 0xfff8000000000000); sin keeps the sign of
// zero.
double correctly_rounded_sin(double x);
double correctly_rounded_cos(double x);

// Both of one argument, the same bits as the two calls above, for about the
// price of one: the reduction, the table entry and z's terms are shared.
struct SinCos {
  double sin, cos;
};
SinCos correctly_rounded_sin_cos(double x);

// How many calls, since the process began, the fast path could not round and
// the exact multi-word evaluation finished instead (a few in 10^5 at random).
std::uint64_t sin_cos_slow_path_count();

}  // namespace varnholt
VARNHOLT_HOST_API_END
