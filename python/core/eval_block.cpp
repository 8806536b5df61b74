// varnholt.eval_block: a block of one chart run for rows of inputs.
#include <pybind11/numpy.h>

#include <string>

#include "python/core/engine.h"
#include "python/core/query.h"
#include "sim/block.h"
#include "sim/chart_shapes.h"
#include "sim/error.h"

namespace pyvarnholt {

// Runs one chart block over rows of inputs and gives its outputs as an array. The arguments are
// checked and both NumPy buffers made while the GIL is held; one block is then set up under the
// engine lock, fed row after row at t = 0 and terminated. failed_row carries the place of an error
// out of that locked part, so the handler can name the row. No rows still means a set-up and a
// terminate, and gives an empty (0, outputs) array.
py::object eval_block(py::handle chart_name, py::handle inputs) {
  const std::string name = py::str(chart_name).cast<std::string>();
  const sim::ChartShape* chart = PyUnicode_Check(chart_name.ptr()) ? sim::find_chart(name) : nullptr;
  if (chart == nullptr) {
    if (!PyUnicode_Check(chart_name.ptr())) throw py::type_error(sim::unknown_chart(name));
    throw py::value_error(sim::unknown_chart(name));
  }
  using Inputs = py::array_t<double, py::array::c_style | py::array::forcecast>;
  // The conversion gives doubles packed row by row, so with 4 inputs row 2, element 1 is x[9]. A
  // failed conversion gives a null array, not an exception.
  const Inputs in = Inputs::ensure(inputs);
  if (!in) throw py::type_error(std::string(chart->name) + ": the inputs are no array of numbers");
  const bool one_vector = in.ndim() == 1;
  if (in.ndim() != 1 && in.ndim() != 2)
    throw py::value_error(std::string(chart->name) + ": the inputs are an (N, k) array or one vector");
  const py::ssize_t rows = one_vector ? 1 : in.shape(0);
  const py::ssize_t width = one_vector ? in.shape(0) : in.shape(1);
  if (width != chart->inputs)
    throw py::value_error(sim::wrong_input_count(*chart, static_cast<std::size_t>(width)));

  py::array_t<double> out(one_vector ? std::vector<py::ssize_t>{chart->outputs}
                                     : std::vector<py::ssize_t>{rows, chart->outputs});
  // Plain pointers are taken here because the body below runs without the GIL and must not touch
  // Python objects.
  const double* x = in.data();
  double* y = out.mutable_data();
  py::ssize_t failed_row = -1;
  try {
    with_engine([&] {
      sim::Block block(entry(), chart->chart, std::string("Varnholt/Chart") + std::to_string(chart->chart));
      block.set_up();
      for (py::ssize_t r = 0; r < rows; ++r) {
        failed_row = r;
        double* u = block.input(0);
        for (int k = 0; k < chart->inputs; ++k) u[k] = x[r * chart->inputs + k];
        block.outputs(0.0, true);
        // Output ports 1 and up, element by element, in port order.
        int written = 0;
        for (std::size_t port = 1; port < block.record()->outputs.size(); ++port)
          for (double v : block.record()->outputs[port]) y[r * chart->outputs + written++] = v;
      }
      // Back to -1, so that an error from terminate is put down to the chart and not to the last
      // row.
      failed_row = -1;
      const std::string terminate_error = block.terminate();
      if (!terminate_error.empty()) throw sim::Error(sim::Error::kSimulation, terminate_error);
    });
  } catch (const sim::Error& e) {
    const std::string where = failed_row < 0 ? std::string(chart->name) + ": "
                                             : std::string(chart->name) + ": row " +
                                                   std::to_string(failed_row) + ": ";
    raise_error(e.with_context(where));
  }
  return out;
}

}  // namespace pyvarnholt
