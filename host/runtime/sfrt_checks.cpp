// The runtime's index checks: a cheap in-range path on every element access,
// the reporting kept out of line.
#include <cmath>
#include <cstdint>

#include "host/runtime/debugger.h"
#include "host/runtime/sfrt.h"

namespace {

constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";
constexpr const char* kNonInteger = "Simulation stopped due to non-integer index error.";

[[noreturn, gnu::cold, gnu::noinline]] void report_bounds_error(uint32_t machine, uint32_t chart,
                                                                uint32_t instance, int32_t index,
                                                                int32_t lower, int32_t upper,
                                                                int32_t dimension) {
  host::debugger_notify_bounds_error(machine, chart, instance, index, lower, upper, dimension);
  sfrt_raise_error("%s", kOutOfBounds);
}

// A value that is not integral (NaN included) is a non-integer index; an
// integral one beyond the 32-bit range is out of bounds of every array.
[[noreturn, gnu::cold, gnu::noinline]] void report_integer_error(uint32_t machine, uint32_t chart,
                                                                 uint32_t instance, double value) {
  bool whole = std::isfinite(value) && std::trunc(value) == value;
  if (!whole) sfrt_raise_error("%s", kNonInteger);
  int32_t clamped = value < 0 ? INT32_MIN : INT32_MAX;
  report_bounds_error(machine, chart, instance, clamped, INT32_MIN, INT32_MAX, 0);
}

}  // namespace

extern "C" {

int32_t sfrt_integer_check(uint32_t machine, uint32_t chart, uint32_t instance,
                           const char* /*name*/, double value) {
  if (value >= -2147483648.0 && value <= 2147483647.0) {
    int32_t i = static_cast<int32_t>(value);
    if (static_cast<double>(i) == value) return i;
  }
  report_integer_error(machine, chart, instance, value);
}

int32_t sfrt_array_bounds_check(uint32_t machine, uint32_t chart, uint32_t instance,
                                const char* /*name*/, int32_t index, int32_t lower, int32_t upper,
                                int32_t dimension, int /*flag*/) {
  if (index >= lower && index <= upper) return index;
  report_bounds_error(machine, chart, instance, index, lower, upper, dimension);
}

}  // extern "C"
