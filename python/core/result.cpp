// varnholt.Result: views, files, pandas, repr and pickling of a run's samples.
#include "python/core/result.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "python/core/engine.h"
#include "sim/files/trace_mat.h"

namespace pyvarnholt {

namespace {

// A figure that the run did not reach is NaN.
double when(bool reached, double value) { return reached ? value : NAN; }

void make_read_only(py::handle array) { array.attr("setflags")(py::arg("write") = false); }

// Column `first` (one sample a row: shape (N,)) or columns first..first+2 (N, 3).
py::object view(const py::array_t<double>& samples, std::size_t offset, bool vector) {
  const py::ssize_t first = static_cast<py::ssize_t>(offset / sizeof(double));
  py::object columns =
      vector ? py::object(py::slice(first, first + 3, 1)) : py::object(py::int_(first));
  py::object v = samples[py::make_tuple(py::slice(py::none(), py::none(), py::none()), columns)];
  make_read_only(v);
  return v;
}

// The summary as pickled: a dict of the figures, each a bool, an int or a float.
py::dict checked_summary(py::handle summary) {
  if (!PyDict_Check(summary.ptr())) throw py::type_error("Result: the summary is no dict");
  return py::reinterpret_borrow<py::dict>(summary);
}

}  // namespace

py::array_t<double> sample_block(std::size_t rows) {
  return py::array_t<double>({static_cast<py::ssize_t>(rows), kTraceColumns});
}

py::array_t<double> sample_block_of(std::vector<sim::TraceRow>&& rows) {
  if (rows.empty()) return sample_block(0);
  auto owned = std::make_unique<std::vector<sim::TraceRow>>(std::move(rows));
  // A row is its 14 doubles one after another (the static_assert in the
  // header), so the vector's storage is the C-order block itself.
  double* data = &owned->front().t;
  const auto count = static_cast<py::ssize_t>(owned->size());
  py::capsule owner(owned.get(),
                    [](void* p) { delete static_cast<std::vector<sim::TraceRow>*>(p); });
  owned.release();
  return py::array_t<double>(
      {count, kTraceColumns},
      {static_cast<py::ssize_t>(sizeof(sim::TraceRow)), static_cast<py::ssize_t>(sizeof(double))},
      data, owner);
}

py::dict summary_of(const sim::TrackingStats& s) {
  const bool any = s.samples() > 0;
  py::dict d;
  d["samples"] = s.samples();
  d["initial_error"] = when(any, s.initial_error());
  d["final_error"] = when(any, s.final_error());
  d["final_time"] = when(any, s.final_time());
  d["locked_on"] = s.locked_on();
  d["lock_on_time"] = when(s.locked_on(), s.lock_on_time());
  d["worst_after_lock_on"] = when(s.locked_on(), s.worst_after_lock_on());
  d["worst_steady_error"] = when(s.locked_on() && s.settled(), s.worst_steady());
  return d;
}

std::string path_argument(py::handle path) {
  return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

Result::Result(py::array_t<double> block, py::dict figures)
    : summary(std::move(figures)), samples(std::move(block)) {
  make_read_only(samples);
  t = view(samples, offsetof(sim::TraceRow, t), false);
  q = view(samples, offsetof(sim::TraceRow, q), true);
  qdot = view(samples, offsetof(sim::TraceRow, qdot), true);
  p = view(samples, offsetof(sim::TraceRow, p), true);
  p_ref = view(samples, offsetof(sim::TraceRow, p_ref), true);
  tracking_error = view(samples, offsetof(sim::TraceRow, error), false);
}

sim::TraceRow Result::row(std::size_t i) const {
  sim::TraceRow r;
  std::memcpy(&r, samples.data(static_cast<py::ssize_t>(i), 0), sizeof r);
  return r;
}

void Result::to_csv(const std::string& path) const {
  // The block is read-only and this Result keeps it alive: it is read without the GIL.
  py::gil_scoped_release release;
  sim::CsvTraceWriter csv(path);
  for (std::size_t i = 0; i < size(); ++i) csv.write(row(i));
  csv.commit();
}

void Result::to_mat(const std::string& path) const {
  std::vector<sim::TraceRow> rows(size());
  if (!rows.empty()) std::memcpy(rows.data(), samples.data(), rows.size() * sizeof(sim::TraceRow));
  // The MAT writer builds its variables as host arrays: the host is the engine's.
  with_engine([&] { sim::write_trace_mat(path, rows); });
}

void bind_result(py::module_& m) {
  // The column names as the CSV writer's header has them.
  m.attr("TRACE_COLUMNS") = py::tuple(py::str(sim::kTraceCsvHeader).attr("split")(","));

  py::class_<Result>(m, "Result",
                     "The samples of a run as read-only NumPy arrays, and its tracking figures.")
      .def_readonly("t", &Result::t, "sample times, shape (N,)")
      .def_readonly("q", &Result::q, "joint angles, shape (N, 3)")
      .def_readonly("qdot", &Result::qdot, "joint rates, shape (N, 3)")
      .def_readonly("p", &Result::p, "end point, shape (N, 3)")
      .def_readonly("p_ref", &Result::p_ref, "reference point, shape (N, 3)")
      .def_readonly("tracking_error", &Result::tracking_error, "|p_ref - p|, shape (N,)")
      .def_readonly("summary", &Result::summary,
                    "initial, final and worst steady error, lock-on time (NaN where not reached)")
      .def(
          "to_csv", [](const Result& r, py::handle path) { r.to_csv(path_argument(path)); },
          py::arg("path"), "writes the trace CSV varnholt simulate writes")
      .def(
          "to_mat", [](const Result& r, py::handle path) { r.to_mat(path_argument(path)); },
          py::arg("path"), "writes the MAT file varnholt simulate writes")
      .def(
          "to_pandas",
          [](const Result& r) {
            return py::module_::import("varnholt._frames").attr("trace_frame")(r.samples);
          },
          "The samples as a pandas DataFrame: a row a sample, the columns of trace.csv, t the "
          "index.")
      .def("__len__", &Result::size)
      .def("__repr__",
           [](const Result& r) {
             const std::size_t n = r.size();
             if (n == 0) return std::string("<varnholt.Result: no samples>");
             char text[160];
             std::snprintf(text, sizeof text,
                           "<varnholt.Result: %zu sample%s, t = %.17g to %.17g, final error %.6g>",
                           n, n == 1 ? "" : "s", r.row(0).t, r.row(n - 1).t, r.row(n - 1).error);
             return std::string(text);
           })
      // Pickled as its block and its summary (Dask sends results between processes).
      .def(py::pickle([](const Result& r) { return py::make_tuple(r.samples, r.summary); },
                      [](py::tuple state) {
                        if (state.size() != 2)
                          throw py::value_error("Result: not a pickled Result");
                        using Block =
                            py::array_t<double, py::array::c_style | py::array::forcecast>;
                        // A copy of its own: the unpickled array may be shared or writable.
                        Block given = Block::ensure(state[0]);
                        if (!given || given.ndim() != 2 || given.shape(1) != kTraceColumns)
                          throw py::value_error("Result: the pickled samples are no (N, 14) array");
                        py::array_t<double> block =
                            sample_block(static_cast<std::size_t>(given.shape(0)));
                        if (given.size() != 0)
                          std::memcpy(block.mutable_data(), given.data(),
                                      static_cast<std::size_t>(given.size()) * sizeof(double));
                        return Result(block, checked_summary(state[1]));
                      }));
}

}  // namespace pyvarnholt
