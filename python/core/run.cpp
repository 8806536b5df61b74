// varnholt.Simulation and varnholt.Result over the simulator engine.
#include "python/core/run.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <signal.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "python/core/engine.h"
#include "python/core/settings.h"
#include "sim/error.h"
#include "sim/model_identity.h"
#include "sim/setting_checks.h"
#include "sim/state_file.h"
#include "sim/trace_mat.h"

namespace pyvarnholt {

namespace {

constexpr double kDefaultStopTime = sim::RunSettings{}.stop_time;

py::array_t<double> column(const std::vector<sim::TraceRow>& rows, double sim::TraceRow::*field) {
  py::array_t<double> a(static_cast<py::ssize_t>(rows.size()));
  auto out = a.mutable_unchecked<1>();
  for (size_t i = 0; i < rows.size(); ++i) out(static_cast<py::ssize_t>(i)) = rows[i].*field;
  return a;
}

py::array_t<double> vectors(const std::vector<sim::TraceRow>& rows, sim::Vec3 sim::TraceRow::*field) {
  py::array_t<double> a({static_cast<py::ssize_t>(rows.size()), py::ssize_t{3}});
  auto out = a.mutable_unchecked<2>();
  for (size_t i = 0; i < rows.size(); ++i)
    for (int k = 0; k < 3; ++k) out(static_cast<py::ssize_t>(i), k) = (rows[i].*field)[k];
  return a;
}

// A figure that the run did not reach is NaN.
double when(bool reached, double value) { return reached ? value : NAN; }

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

// The model's checksums, asked once: every state is saved and checked with them.
const sim::ModelIdentity& identity() {
  static std::optional<sim::ModelIdentity> known;
  if (!known) known = sim::query_model_identity(entry());
  return *known;
}

// A private directory for the state file on its way to and from bytes (the
// MAT file library reads and writes files by name only); removed with it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnholt-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw sim::Error(sim::Error::kIo, "cannot make a temporary directory in " +
                                            std::filesystem::temp_directory_path().string());
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw sim::Error(sim::Error::kIo, "cannot read back the saved state " + path);
  return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw sim::Error(sim::Error::kIo, "cannot write the saved state to " + path);
}

// A str or an os.PathLike, as Python's own file functions take it.
std::string path_argument(py::handle path) {
  return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

bool on_main_thread() {
  py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// Ctrl-C while the GIL is let go: Python's own handler would only note it
// for later, so during a run the simulator's stop request takes SIGINT, as
// in the program, and the run ends at its next sample with an interrupted
// error (KeyboardInterrupt). Python's handler is put back after.
class StopOnInterrupt {
 public:
  StopOnInterrupt() {
    sim::clear_stop_request();
    struct sigaction action {};
    action.sa_handler = [](int) { sim::request_stop(); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~StopOnInterrupt() {
    sigaction(SIGINT, &previous_, nullptr);
    sim::clear_stop_request();
  }
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

 private:
  struct sigaction previous_ {};
};

long planned_samples(const sim::RunSettings& settings) {
  sim::StepPlan plan;
  std::string why;
  if (!sim::plan_steps(settings, &plan, &why)) throw sim::Error(sim::Error::kInput, why);
  return plan.sample_count();
}

}  // namespace

// --- Result ------------------------------------------------------------------

Result::Result(std::vector<sim::TraceRow> rows, const sim::TrackingStats& stats)
    : rows_(std::move(rows)) {
  t = column(rows_, &sim::TraceRow::t);
  q = vectors(rows_, &sim::TraceRow::q);
  qdot = vectors(rows_, &sim::TraceRow::qdot);
  p = vectors(rows_, &sim::TraceRow::p);
  p_ref = vectors(rows_, &sim::TraceRow::p_ref);
  tracking_error = column(rows_, &sim::TraceRow::error);
  summary = summary_of(stats);
}

void Result::to_csv(const std::string& path) const {
  py::gil_scoped_release release;
  sim::CsvTraceWriter csv(path);
  for (const sim::TraceRow& row : rows_) csv.write(row);
  csv.commit();
}

void Result::to_mat(const std::string& path) const {
  // The MAT writer builds its variables as host arrays: the host is the engine's.
  with_engine([&] { sim::write_trace_mat(path, rows_); });
}

// --- Run ---------------------------------------------------------------------

Run::Run(const sim::RunSettings& settings, const sim::SavedState* resume)
    : trace_(planned_samples(settings)), stats_(settings.gain), sinks_{&trace_, &stats_} {
  with_engine([&] {
    simulation_ = std::make_unique<sim::Simulation>(entry(), settings);
    simulation_->set_up();
    if (resume) sim::restore_blocks(simulation_.get(), *resume);
  });
}

Run::~Run() {
  // Under the GIL (a destructor of a Python object): the lock is waited for
  // without it.
  const EngineLock lock = lock_engine();
  simulation_.reset();
}

void Run::check_not_failed() const {
  if (failure_) raise_error(*failure_);
}

void Run::advance_to(double t) {
  check_not_failed();
  const bool interruptible = on_main_thread();
  try {
    with_engine([&] {
      // Installed while this run holds the engine: an interrupt stops this
      // run, not another thread's.
      std::optional<StopOnInterrupt> stop_on_interrupt;
      if (interruptible) stop_on_interrupt.emplace();
      simulation_->run(&sinks_, t);
    });
  } catch (const sim::Error& e) {
    // An interrupt stops the run between two samples: a later call goes on.
    if (e.kind() == sim::Error::kSimulation) failure_ = e;
    throw;
  }
}

// The samples grow only under the engine lock (a run in another thread may be
// adding to them): they are read under it too.
Result Run::result() const {
  std::vector<sim::TraceRow> rows;
  sim::TrackingStats stats(0);
  with_engine([&] {
    rows = trace_.rows();
    stats = stats_;
  });
  return Result(std::move(rows), stats);
}

double Run::time() const {
  const EngineLock lock = lock_engine();
  return trace_.rows().empty() ? NAN : trace_.rows().back().t;
}

py::bytes Run::save_state() {
  check_not_failed();
  std::string bytes = with_engine([&] {
    if (trace_.rows().empty()) throw sim::Error(sim::Error::kInput, "save_state: no sample has been run yet");
    ScratchDir dir;
    const std::string path = dir.file("state.mat");
    sim::save_state(path, simulation_.get(), identity());
    return read_bytes(path);
  });
  return py::bytes(bytes);
}

std::unique_ptr<Run> Run::from_state(const std::string& bytes, double stop_time) {
  std::unique_ptr<sim::SavedState> saved;
  with_engine([&] {
    ScratchDir dir;
    const std::string path = dir.file("state.mat");
    write_bytes(path, bytes);
    try {
      saved = std::make_unique<sim::SavedState>(sim::load_state(path, identity()));
    } catch (const sim::Error& e) {
      // The file was ours: the message speaks of the bytes.
      std::string text = e.what();
      const std::string prefix = "state file " + path + ": ";
      if (text.rfind(prefix, 0) == 0) text = "saved state: " + text.substr(prefix.size());
      throw sim::Error(e.kind(), text);
    }
  });
  return std::make_unique<Run>(sim::resume_settings(*saved, stop_time), saved.get());
}

// --- bindings ----------------------------------------------------------------

void bind_run(py::module_& m) {
  py::class_<Result>(m, "Result", "The samples of a run as NumPy arrays, and its tracking figures.")
      .def_readonly("t", &Result::t, "sample times, shape (N,)")
      .def_readonly("q", &Result::q, "joint angles, shape (N, 3)")
      .def_readonly("qdot", &Result::qdot, "joint rates, shape (N, 3)")
      .def_readonly("p", &Result::p, "end point, shape (N, 3)")
      .def_readonly("p_ref", &Result::p_ref, "reference point, shape (N, 3)")
      .def_readonly("tracking_error", &Result::tracking_error, "|p_ref - p|, shape (N,)")
      .def_readonly("summary", &Result::summary,
                    "initial, final and worst steady error, lock-on time (NaN where not reached)")
      .def("to_csv", [](const Result& r, py::handle path) { r.to_csv(path_argument(path)); },
           py::arg("path"), "writes the trace CSV varnholt simulate writes")
      .def("to_mat", [](const Result& r, py::handle path) { r.to_mat(path_argument(path)); },
           py::arg("path"), "writes the MAT file varnholt simulate writes")
      .def("__len__", &Result::size)
      .def("__repr__", [](const Result& r) {
        const py::ssize_t n = static_cast<py::ssize_t>(r.size());
        if (n == 0) return std::string("<varnholt.Result: no samples>");
        auto t = r.t.cast<py::array_t<double>>().unchecked<1>();
        char text[128];
        std::snprintf(text, sizeof text, "<varnholt.Result: %zd sample%s, t = %.17g to %.17g>", n,
                      n == 1 ? "" : "s", t(0), t(n - 1));
        return std::string(text);
      });

  py::class_<Run>(m, "Simulation", "A run of the arm's tracking loop that can be advanced in pieces.")
      .def(py::init([](py::handle stop_time, py::handle step, py::handle solver, py::handle gain,
                       py::handle q0) {
             return std::make_unique<Run>(run_settings(stop_time, step, solver, gain, q0));
           }),
           py::kw_only(), py::arg("stop_time") = kDefaultStopTime, py::arg("step") = 1e-3,
           py::arg("solver") = "rk4", py::arg("gain") = 20.0,
           py::arg("q0") = py::make_tuple(0.0, 0.0, 0.0))
      .def("advance_to", [](Run& r, py::handle t) { r.advance_to(time_number(t, "advance_to")); },
           py::arg("t"),
           "Runs every sample up to time t (math.inf: to the stop time). A block error raises\n"
           "BlockError and the run stays stopped; Ctrl-C raises KeyboardInterrupt between two\n"
           "samples, and a later call goes on.")
      .def("result", &Run::result, "The samples run so far.")
      .def("save_state", &Run::save_state,
           "The state after the last sample: the bytes of the state file varnholt simulate\n"
           "--save-state writes (varnholt simulate --resume takes them).")
      .def_static("from_state",
                  [](py::bytes state, py::handle stop_time) {
                    const double stop = finite_number(stop_time, "stop_time");
                    std::string why;
                    if (!sim::check_stop_time("stop_time", stop, &why)) throw py::value_error(why);
                    return Run::from_state(state.cast<std::string>(), stop);
                  },
                  py::arg("state"), py::kw_only(), py::arg("stop_time") = kDefaultStopTime)
      .def("__repr__", [](const Run& r) {
        char text[160];
        std::snprintf(text, sizeof text, "<varnholt.Simulation: %s, step %.17g, gain %.17g, at t = %.17g of %.17g>",
                      sim::solver_name(r.settings().solver), r.settings().step, r.settings().gain,
                      r.time(), r.settings().stop_time);
        return std::string(text);
      })
      .def_property_readonly("time", &Run::time, "the time of the last sample run (NaN before the first)")
      .def_property_readonly("finished", &Run::finished)
      .def_property_readonly("stop_time", [](const Run& r) { return r.settings().stop_time; })
      .def_property_readonly("step", [](const Run& r) { return r.settings().step; })
      .def_property_readonly("gain", [](const Run& r) { return r.settings().gain; })
      .def_property_readonly("solver",
                             [](const Run& r) { return std::string(sim::solver_name(r.settings().solver)); });
}

}  // namespace pyvarnholt
