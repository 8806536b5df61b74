// Chart 2's run-time checks: checked element access, the 32-bit loop-overflow
// flags and their check, and the raising of its MATLAB errors.
//
// Every check is made on every access and before every counted loop. The test
// itself is inline and costs a compare or two; whatever fails is handed to an
// out-of-line path that reports it and never comes back.
#pragma once

#include <cstdint>

// Where a check sits, as the runtime's index checks report it: the debugger's
// numbers of the machine, the chart and the instance whose step runs it.
struct CheckSite {
  uint32_t machine;
  uint32_t chart;
  uint32_t instance;
};

// ---------------------------------------------------------------------------
// Raising a MATLAB error by its message identifier (with an optional second
// message argument). The MATLAB "error" call raises; control goes to the
// runtime's innermost trap and never returns here. The site is not used.
[[noreturn]] void eml_error(const CheckSite& site, const char* identifier);
[[noreturn]] void eml_error(const CheckSite& site, const char* identifier, const char* argument);

// ---------------------------------------------------------------------------
// Element access, 1-based, against the extent of the array (9 for a 3×3 matrix
// by linear index, 3 for a 3-vector or one subscript of a matrix, 5 for the
// shift computation's list).

// The runtime's integer and bounds checks for an index the inline test
// rejected: they report it and stop the step. Should a runtime let an index
// through that lies outside the array, the access is refused all the same.
[[gnu::cold, gnu::noinline]] int32_t checked_index_rejected(const CheckSite& site, int32_t index,
                                                            int32_t extent, int32_t dimension);

// The index checked against 1 … extent for `dimension` (1, or 2 for the column
// subscript). The in-range test is exactly what the runtime's checks accept,
// so the runtime is called only for an index it would refuse.
inline int32_t checked(const CheckSite& site, int32_t index, int32_t extent,
                       int32_t dimension = 1) {
  if (index >= 1 && index <= extent) [[likely]] {
    return index;
  }
  return checked_index_rejected(site, index, extent, dimension);
}

// x(k) of an array of N doubles.
template <int N>
inline double& at(const CheckSite& site, double (&x)[N], int32_t k) {
  return x[checked(site, k, N) - 1];
}
template <int N>
inline const double& at(const CheckSite& site, const double (&x)[N], int32_t k) {
  return x[checked(site, k, N) - 1];
}

// M(i, j) of a column-major 3×3 matrix: row and column checked on their own,
// then the linear index i + 3(j − 1).
inline double& at(const CheckSite& site, double (&m)[9], int32_t i, int32_t j) {
  const int32_t row = checked(site, i, 3, 1);
  const int32_t column = checked(site, j, 3, 2);
  return m[(row + 3 * (column - 1)) - 1];
}
inline const double& at(const CheckSite& site, const double (&m)[9], int32_t i, int32_t j) {
  const int32_t row = checked(site, i, 3, 1);
  const int32_t column = checked(site, j, 3, 2);
  return m[(row + 3 * (column - 1)) - 1];
}

// ---------------------------------------------------------------------------
// Loop-overflow flags. Loop indices are signed 32-bit: a loop whose last index
// is the extreme value of its direction would step its counter past the range.

// for k = first : last (step 1); also a loop of n iterations, as 1 : n.
constexpr bool ascending_loop_overflows(int32_t first, int32_t last) {
  return first <= last && last > 2147483646;
}
// for k = first : 3 : last (the row walk of the matrix product).
constexpr bool ascending_step3_loop_overflows(int32_t first, int32_t last) {
  return first <= last && last > 2147483644;
}
// for k = first : -1 : last.
constexpr bool descending_loop_overflows(int32_t first, int32_t last) {
  return first >= last && last < -2147483647;
}
// The flag of a loop whose bounds the 3×3 size fixes: it cannot overflow, and
// the check is still called.
constexpr bool kFixedBoundsLoop = false;

// Index arithmetic of the script is int32 arithmetic, which saturates at the
// ends of the 32-bit range instead of wrapping.
constexpr int32_t saturated_int32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
// The last index first + count − 1 of a range.
constexpr int32_t range_last_index(int32_t first, int32_t count) {
  return saturated_int32(static_cast<int64_t>(first) + count - 1);
}

// Raises "Coder:toolbox:int_forloop_overflow"; does not return.
[[noreturn, gnu::cold, gnu::noinline]] void raise_loop_overflow(const CheckSite& site);

// Returns at once when the flag is false.
inline void eml_int_forloop_overflow_check(const CheckSite& site, bool overflow) {
  if (overflow) [[unlikely]] {
    raise_loop_overflow(site);
  }
}
