// varnholt.eval_block: a block of one chart run for rows of inputs.
#include <pybind11/numpy.h>

#include <string>

#include "python/core/engine.h"
#include "python/core/interrupt.h"
#include "python/core/query.h"
#include "python/core/settings.h"
#include "sim/engine/block.h"
#include "sim/engine/chart_shapes.h"
#include "sim/engine/error.h"
#include "sim/engine/simulation.h"

namespace pyvarnholt {

// Runs one block of a named chart at t = 0 for each row of inputs and gathers its outputs in a new
// array. The arguments are checked and both arrays made while the GIL is held; the rows then run
// under the engine lock on raw pointers into them. The row counter and the output outlive each
// attempt, so after an interrupt that a user's handler absorbs, the loop resumes with a fresh
// block and repeats no finished row. Other errors leave with the chart's name and, where known,
// the row.
py::object eval_block(py::handle chart_name, py::handle inputs) {
  const std::string name = display_text(chart_name);
  const sim::ChartShape* chart =
      PyUnicode_Check(chart_name.ptr()) ? sim::find_chart(name) : nullptr;
  if (chart == nullptr) {
    if (!PyUnicode_Check(chart_name.ptr())) throw py::type_error(sim::unknown_chart(name));
    throw py::value_error(sim::unknown_chart(name));
  }
  using Inputs = py::array_t<double, py::array::c_style | py::array::forcecast>;
  // Turns lists and other number types into contiguous C-order doubles, which the flat index of
  // the row loop relies on.
  const Inputs in = Inputs::ensure(inputs);
  if (!in) throw py::type_error(std::string(chart->name) + ": the inputs are no array of numbers");
  const bool one_vector = in.ndim() == 1;
  if (in.ndim() != 1 && in.ndim() != 2)
    throw py::value_error(std::string(chart->name) +
                          ": the inputs are an (N, k) array or one vector");
  // For a chart of k inputs, shape (k,) counts as one row of width k, and (5, k) as five rows.
  const py::ssize_t rows = one_vector ? 1 : in.shape(0);
  const py::ssize_t width = one_vector ? in.shape(0) : in.shape(1);
  if (width != chart->inputs)
    throw py::value_error(sim::wrong_input_count(*chart, static_cast<std::size_t>(width)));

  py::array_t<double> out(one_vector ? std::vector<py::ssize_t>{chart->outputs}
                                     : std::vector<py::ssize_t>{rows, chart->outputs});
  const double* x = in.data();
  double* y = out.mutable_data();
  const InterruptRule interrupts;
  py::ssize_t next_row = 0;
  for (;;) {
    py::ssize_t failed_row = -1;
    try {
      with_engine([&] {
        const InterruptRule::Armed armed(interrupts);
        sim::Block block(entry(), chart->chart,
                         std::string("Varnholt/Chart") + std::to_string(chart->chart));
        block.set_up();
        for (; next_row < rows; ++next_row) {
          // Each row is some microseconds: Ctrl-C is answered at the next one.
          if (sim::stop_requested()) {
            (void)block.terminate();
            throw sim::Error(
                sim::Error::kInterrupted,
                "interrupted at row " + std::to_string(next_row) + " of " + std::to_string(rows));
          }
          failed_row = next_row;
          double* u = block.input(0);
          for (int k = 0; k < chart->inputs; ++k) u[k] = x[next_row * chart->inputs + k];
          block.outputs(0.0, true);
          // Output ports 1 and up, element by element, in port order.
          int written = 0;
          // With three outputs, row 2 fills y[6] to y[8].
          for (std::size_t port = 1; port < block.record()->outputs.size(); ++port)
            for (double v : block.record()->outputs[port])
              y[next_row * chart->outputs + written++] = v;
        }
        // Cleared so that a failure of terminate is not blamed on the last row.
        failed_row = -1;
        const std::string terminate_error = block.terminate();
        if (!terminate_error.empty()) throw sim::Error(sim::Error::kSimulation, terminate_error);
      });
      return out;
    } catch (const sim::Error& e) {
      // Interrupted with a user's handler that returns: the rows go on from
      // the next one, in a block set up anew.
      if (e.kind() == sim::Error::kInterrupted && interrupts.go_on_after_interrupt()) continue;
      // The stop check comes before failed_row is set, so on an interrupt it can still name the
      // previous row; that error's own text already gives the row it stopped at.
      const std::string where =
          failed_row < 0 || e.kind() == sim::Error::kInterrupted
              ? std::string(chart->name) + ": "
              : std::string(chart->name) + ": row " + std::to_string(failed_row) + ": ";
      raise_error(e.with_context(where));
    }
  }
}

}  // namespace pyvarnholt
