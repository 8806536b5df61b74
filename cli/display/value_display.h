// MATLAB-style display of a MATLAB array, as the command window shows a value.
//
// Numbers are shown with 17 significant digits (%.17g), so that every double
// reads back to itself; integer classes as integers. Structs are shown field
// by field, struct arrays as a table (one row per element, one column per
// field), and every nested value that does not fit on one line follows under
// its full name (ans.inputs, ans(2).type, ans{3}).
#pragma once

#include <string>

#include "host/runtime/mx.h"

namespace display {

// The value as MATLAB displays "name = value": the name line, the value, a
// blank line; then the nested values under their names.
std::string display_value(const std::string& name, const mxArray* value);

// The value on one line: a number, a MATLAB literal ([1 2;3 4], 'text', {1 'a'},
// true) when fits_inline() holds, otherwise a summary such as [1x3 struct].
std::string inline_value(const mxArray* value);
bool fits_inline(const mxArray* value);

// One double: %.17g, and NaN, Inf, -Inf as MATLAB writes them.
std::string format_double(double value);

// "3x1", "2x3x4": the array's size as MATLAB writes it.
std::string size_text(const mxArray* value);

}  // namespace display
