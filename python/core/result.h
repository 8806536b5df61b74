// varnholt.Result: the samples of a run, held once, as one read-only block of
// doubles with a row a sample in the columns of trace.csv; its arrays (t, q,
// ...) are views of that block, and its files and its pandas frame are written
// from it, so they always show what the arrays hold.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "sim/engine/tracking_stats.h"
#include "sim/files/trace.h"

namespace pyvarnholt {

namespace py = pybind11;

// A sample is a sim::TraceRow, laid out as trace.csv's columns.
constexpr py::ssize_t kTraceColumns = sizeof(sim::TraceRow) / sizeof(double);
static_assert(sizeof(sim::TraceRow) == 14 * sizeof(double), "a trace row is its 14 columns");

class Result {
 public:
  // `samples`: (N, kTraceColumns) doubles in C order, made read-only here.
  Result(py::array_t<double> samples, py::dict summary);
  py::object t, q, qdot, p, p_ref, tracking_error;
  py::dict summary;
  py::array_t<double> samples;

  // The files `varnholt simulate` writes, by its own writers.
  void to_csv(const std::string& path) const;
  void to_mat(const std::string& path) const;
  std::size_t size() const { return static_cast<std::size_t>(samples.shape(0)); }
  sim::TraceRow row(std::size_t i) const;
};

// An uninitialized block for `rows` samples, to be filled before a Result takes it.
py::array_t<double> sample_block(std::size_t rows);
// The same block made of `rows` themselves, which it then owns: no copy.
py::array_t<double> sample_block_of(std::vector<sim::TraceRow>&& rows);
py::dict summary_of(const sim::TrackingStats& stats);
// A str or an os.PathLike, as Python's own file functions take it.
std::string path_argument(py::handle path);

void bind_result(py::module_& m);

}  // namespace pyvarnholt
