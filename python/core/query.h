// varnholt.query(*args) and varnholt.eval_block(chart, inputs): the command
// calls of `varnholt query` and the single-block runs of `varnholt eval`.
#pragma once

#include <pybind11/pybind11.h>

namespace pyvarnholt {

namespace py = pybind11;

// Text arguments go as char arrays, numbers as doubles; the answer (None when
// the command gives none) as values.h converts it. A MATLAB error of the call
// raises varnholt.BlockError.
py::object query(py::args args);

// One block of the chart ("c1", "c2", "c3") set up once and run at t = 0 for
// each row of `inputs`, (N, k) with k the chart's input count, or one input
// vector of k elements; gives (N, 3) or (3,).
py::object eval_block(py::handle chart, py::handle inputs);

}  // namespace pyvarnholt
