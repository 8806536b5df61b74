// Truncating conversions of MATLAB numbers.
#include "model/shared/number_conversion.h"

#include <climits>
#include <cmath>
#include <cstdint>

// Turns MATLAB numbers into plain C++ ones without undefined casts or reads past the array: one
// function saturates a double to the int range, the other reads one element of a numeric or
// logical array as a double.
int truncated_int(double value) {
  // NaN fails both range comparisons below, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);  // truncates toward zero
}

// The index is zero-based and linear, and a 0.0 result may be a stored zero, a missing element or
// an unhandled class.
double numeric_element(const mxArray* array, std::size_t i) {
  const void* data = mxGetData(array);
  if (data == nullptr || i >= mxGetNumberOfElements(array)) return 0.0;
  switch (mxGetClassID(array)) {
    case mxDOUBLE_CLASS:
      return static_cast<const double*>(data)[i];
    case mxSINGLE_CLASS:
      return static_cast<const float*>(data)[i];
    // Read as bytes: a logical element may hold any non-zero byte for true,
    // which is not a valid bool.
    case mxLOGICAL_CLASS:
      return static_cast<const uint8_t*>(data)[i] != 0 ? 1.0 : 0.0;
    case mxINT8_CLASS:
      return static_cast<const int8_t*>(data)[i];
    case mxUINT8_CLASS:
      return static_cast<const uint8_t*>(data)[i];
    case mxINT16_CLASS:
      return static_cast<const int16_t*>(data)[i];
    case mxUINT16_CLASS:
      return static_cast<const uint16_t*>(data)[i];
    case mxINT32_CLASS:
      return static_cast<const int32_t*>(data)[i];
    case mxUINT32_CLASS:
      return static_cast<const uint32_t*>(data)[i];
    case mxINT64_CLASS:
      // Doubles hold integers exactly only up to 2^53, so 9007199254740993 comes back as
      // 9007199254740992.
      return static_cast<double>(static_cast<const int64_t*>(data)[i]);
    case mxUINT64_CLASS:
      return static_cast<double>(static_cast<const uint64_t*>(data)[i]);
    default:
      return 0.0;
  }
}
