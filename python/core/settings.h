// A run's settings from Python arguments, refused as the program refuses its
// options and in its words (the checks are the simulator's own): a value of
// the wrong type raises TypeError, a bad value ValueError, each naming the
// setting by its Python name.
#pragma once

#include <pybind11/pybind11.h>

#include "sim/simulation.h"

namespace pyvarnholt {

namespace py = pybind11;

sim::RunSettings run_settings(py::handle stop_time, py::handle step, py::handle solver,
                              py::handle gain, py::handle q0);

// A finite number (TypeError for a value that is no real number, ValueError
// for an infinity or NaN).
double finite_number(py::handle value, const char* name);
// A real number that may be infinite (a time to run to); NaN is refused.
double time_number(py::handle value, const char* name);
// A float, an int or anything with __float__ (NumPy's scalars); no bool, no text.
bool is_real_number(py::handle value);

// check_settings, parse_number and parse_start_pose for the package's Python code.
void bind_settings(py::module_& m);

}  // namespace pyvarnholt
