// Forking a process that uses the module: os.register_at_fork handlers (the
// package's __init__ registers them) that leave the child an engine that is
// whole and free.
#pragma once

#include <pybind11/pybind11.h>

namespace pyvarnholt {

namespace py = pybind11;

// _engine_before_fork and _engine_after_fork.
void bind_fork_guard(py::module_& m);

}  // namespace pyvarnholt
