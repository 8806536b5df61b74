// varnholt._core: the simulator engine in Python. The package's __init__
// re-exports what a user calls.
#include <pybind11/pybind11.h>

#include "python/core/engine.h"
#include "python/core/fork_guard.h"
#include "python/core/query.h"
#include "python/core/result.h"
#include "python/core/run.h"
#include "python/core/settings.h"

namespace py = pybind11;

PYBIND11_MODULE(_core, m) {
  m.doc() = "The Varnholt arm model driven through its model library's mexFunction.";
  // The project's one version, as `varnholt --version` and the FMU's description carry it.
  m.attr("__version__") = VARNHOLT_VERSION;
  pyvarnholt::register_error_translation();
  pyvarnholt::bind_result(m);
  pyvarnholt::bind_run(m);
  pyvarnholt::bind_settings(m);
  pyvarnholt::bind_fork_guard(m);
  m.def("query", &pyvarnholt::query,
        "One command call of the model library (as varnholt query); its answer as Python values.");
  m.def("eval_block", &pyvarnholt::eval_block, py::arg("chart"), py::arg("inputs"),
        "One block of chart c1, c2 or c3 run at t = 0 for each row of inputs; gives its outputs.");
}
