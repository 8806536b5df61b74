// MATLAB arrays as Python values: a numeric or logical array as a NumPy array
// of its class and its MATLAB dimensions (column-major elements), a 1x1 one
// as a Python scalar, text as str (a char matrix as a list of its rows), a
// 1x1 struct as a dict in field order, a struct array as a list of dicts and
// a cell array as a list, both in column-major element order.
#pragma once

#include <pybind11/pybind11.h>

#include "host/runtime/mx.h"

namespace pyvarnholt {

namespace py = pybind11;

// Call with the GIL held; reads the array only (it stays the caller's).
py::object to_python(const mxArray* value);

}  // namespace pyvarnholt
