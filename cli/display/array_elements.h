// Reading the elements of any MATLAB array as text, for the display and the
// JSON of a value: one place that knows every class's storage.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/runtime/mx.h"

namespace display {

enum class ValueKind { kNumeric, kLogical, kChar, kStruct, kCell, kOther };
ValueKind kind_of(const mxArray* value);

std::vector<std::size_t> dims_of(const mxArray* value);
// A 2-D array, or an N-d array whose trailing dimensions are all 1.
bool is_matrix(const mxArray* value);

// Element `index` (column-major) of a numeric or logical array: its real part,
// or its imaginary part, as text. Doubles and singles as format_double (singles
// with 9 digits), integers exactly, logicals 1 and 0.
std::string element_text(const mxArray* value, std::size_t index, bool imaginary_part);
// The element as MATLAB writes a number: "1.5", "2-3i".
std::string number_text(const mxArray* value, std::size_t index);
// Whether element `index` of a floating-point array is NaN or infinite (false
// for other classes).
bool element_is_finite(const mxArray* value, std::size_t index, bool imaginary_part);

// Row `row` of a char matrix (or of page `page` of an N-d char array).
std::string char_row(const mxArray* value, std::size_t row, std::size_t page = 0);

}  // namespace display
