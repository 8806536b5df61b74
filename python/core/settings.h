// A run's settings from Python arguments, refused as the program refuses its
// options and in its words (the checks are the simulator's own): a value of
// the wrong type raises TypeError, a bad value ValueError, each naming the
// setting by its Python name.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "sim/engine/simulation.h"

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
// Such a number as a double; none for one that has no double: an int beyond
// the range of doubles, an array of more than one element.
std::optional<double> double_of(py::handle value);
// A value's text for a message: its str(), any lone surrogate escaped.
std::string display_text(py::handle value);
// A str as the UTF-8 bytes a C string of the library takes: ValueError
// (`what` and why) for one with a lone surrogate or an embedded NUL.
std::string c_text(py::handle text, const std::string& what);

// check_settings, parse_number and parse_start_pose for the package's Python code.
void bind_settings(py::module_& m);

}  // namespace pyvarnholt
