// varnholt.Simulation over the simulator engine.
#include "python/core/run.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "python/core/engine.h"
#include "python/core/interrupt.h"
#include "python/core/settings.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/engine/setting_checks.h"
#include "sim/files/state_file.h"
#include "sim/files/trace_mat.h"

namespace pyvarnholt {

namespace {

// Drives a simulation from Python in pieces and hands out its samples. Run owns the simulation and
// passes each advance two sinks, the trace and the tracking figures, which keep growing from call
// to call; Result is a copy of both at one moment, turned into NumPy arrays. Work on the
// simulation goes through with_engine, without the GIL, so Python objects are made before or after
// that part and never inside it. State travels as bytes through a scratch file, and from_state
// builds a new Run from them.
constexpr double kDefaultStopTime = sim::RunSettings{}.stop_time;

// The model's checksums, asked once: every state is saved and checked with them.
const sim::ModelIdentity& identity() {
  // Call with the engine lock held: it guards this variable as well as the library. If the query
  // throws, nothing is stored and the next call asks again.
  static std::optional<sim::ModelIdentity> known;
  if (!known) known = sim::query_model_identity(entry());
  return *known;
}

// A private directory for the state file on its way to and from bytes (the
// MAT file library reads and writes files by name only); removed with it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnholt-state-XXXXXX").string();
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
  // A file that did not open leaves the stream failed from the start, so this one check after the
  // copy covers that too.
  if (!in) throw sim::Error(sim::Error::kIo, "cannot read back the saved state " + path);
  return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, because the last buffered bytes are written only now and a full disk
  // may show only here.
  out.close();
  if (!out) throw sim::Error(sim::Error::kIo, "cannot write the saved state to " + path);
}

// Run's constructor calls this before it takes the engine lock, so settings that make no valid
// grid are refused before any simulation is built.
long planned_samples(const sim::RunSettings& settings) {
  sim::StepPlan plan;
  std::string why;
  if (!sim::plan_steps(settings, &plan, &why)) throw sim::Error(sim::Error::kInput, why);
  return plan.sample_count();
}

}  // namespace

// --- Run ---------------------------------------------------------------------

Run::Run(const sim::RunSettings& settings, const sim::SavedState* resume, bool keep_samples)
    : trace_(keep_samples ? planned_samples(settings) : 0), stats_(settings.gain),
      sinks_(keep_samples ? sim::SampleFanout{&trace_, &stats_} : sim::SampleFanout{&stats_}),
      keep_samples_(keep_samples) {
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
  const InterruptRule interrupts;
  for (;;) {
    try {
      with_engine([&] {
        const InterruptRule::Armed armed(interrupts);
        simulation_->run(&sinks_, t);
      });
      return;
    } catch (const sim::Error& e) {
      // An interrupt stops the run between two samples: a later call goes on.
      if (e.kind() == sim::Error::kSimulation) failure_ = e;
      if (e.kind() == sim::Error::kInterrupted && interrupts.go_on_after_interrupt()) continue;
      throw;
    }
  }
}

// The samples grow only under the engine lock (a run in another thread may be
// adding to them), and only at their end: their count and figures are read
// under it, the block for them made with the GIL, and the rows copied into it
// under the lock again. The samples are held twice at most, not three times.
Result Run::result() const {
  std::size_t rows = 0;
  sim::TrackingStats stats(0);
  with_engine([&] {
    rows = trace_.rows().size();
    stats = stats_;
  });
  py::array_t<double> block = sample_block(rows);
  double* into = block.mutable_data();
  if (rows != 0)
    with_engine([&] { std::memcpy(into, trace_.rows().data(), rows * sizeof(sim::TraceRow)); });
  return Result(block, summary_of(stats));
}

Result Run::take_result() {
  std::vector<sim::TraceRow> rows;
  sim::TrackingStats stats(0);
  with_engine([&] {
    rows = trace_.take_rows();
    stats = stats_;
  });
  return Result(sample_block_of(std::move(rows)), summary_of(stats));
}

double Run::time() const {
  const EngineLock lock = lock_engine();
  // From the figures, which every run keeps (the samples only some do).
  return stats_.samples() == 0 ? NAN : stats_.final_time();
}

py::bytes Run::save_state() {
  check_not_failed();
  std::string bytes = with_engine([&] {
    if (stats_.samples() == 0)
      throw sim::Error(sim::Error::kInput, "save_state: no sample has been run yet");
    ScratchDir dir;
    const std::string path = dir.file("state.mat");
    sim::save_state(path, simulation_.get(), identity());
    return read_bytes(path);
  });
  return py::bytes(bytes);
}

std::unique_ptr<Run> Run::from_state(const std::string& bytes, double stop_time,
                                     bool keep_samples) {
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
  auto run =
      std::make_unique<Run>(sim::resume_settings(*saved, stop_time), saved.get(), keep_samples);
  run->resumed_from_ = bytes;
  return run;
}

// --- bindings ----------------------------------------------------------------

void bind_run(py::module_& m) {
  py::class_<Run>(m, "Simulation",
                  "A run of the arm's tracking loop that can be advanced in pieces.")
      .def(py::init([](py::handle stop_time, py::handle step, py::handle solver, py::handle gain,
                       py::handle q0, bool keep_samples) {
             return std::make_unique<Run>(run_settings(stop_time, step, solver, gain, q0), nullptr,
                                          keep_samples);
           }),
           py::kw_only(), py::arg("stop_time") = kDefaultStopTime, py::arg("step") = 1e-3,
           py::arg("solver") = "rk4", py::arg("gain") = 20.0,
           py::arg("q0") = py::make_tuple(0.0, 0.0, 0.0), py::arg("keep_samples") = true,
           "keep_samples=False: the run keeps its summary figures only (result() has no\n"
           "samples), and its memory does not grow with its length.")
      .def(
          "advance_to", [](Run& r, py::handle t) { r.advance_to(time_number(t, "advance_to")); },
          py::arg("t"),
          "Runs every sample up to time t (math.inf: to the stop time). A block error raises\n"
          "BlockError and the run stays stopped; Ctrl-C raises KeyboardInterrupt between two\n"
          "samples, and a later call goes on.")
      .def("result", &Run::result, "The samples run so far.")
      .def(
          "_take_result", &Run::take_result,
          "result() without a copy of the samples, which the run gives away (varnholt.simulate's).")
      .def("save_state", &Run::save_state,
           "The state after the last sample: the bytes of the state file varnholt simulate\n"
           "--save-state writes (varnholt simulate --resume takes them).")
      .def_static(
          "from_state",
          [](py::bytes state, py::handle stop_time) {
            const double stop = finite_number(stop_time, "stop_time");
            std::string why;
            if (!sim::check_stop_time("stop_time", stop, &why)) throw py::value_error(why);
            return Run::from_state(state.cast<std::string>(), stop);
          },
          py::arg("state"), py::kw_only(), py::arg("stop_time") = kDefaultStopTime)
      .def("__repr__",
           [](const Run& r) {
             char text[160];
             std::snprintf(
                 text, sizeof text,
                 "<varnholt.Simulation: %s, step %.17g, gain %.17g, at t = %.17g of %.17g>",
                 sim::solver_name(r.settings().solver), r.settings().step, r.settings().gain,
                 r.time(), r.settings().stop_time);
             return std::string(text);
           })
      // Pickled by its state bytes (from where it is, with its stop time), or,
      // before its first sample, by the bytes it was resumed from or by its
      // settings: the copy goes on as the original would, its result()
      // beginning at the sample it was saved at.
      .def(py::pickle(
          [](Run& r) -> py::tuple {
            const sim::RunSettings& s = r.settings();
            const bool keep = r.keeps_samples();
            if (!std::isnan(r.time()))
              return py::make_tuple("state", r.save_state(), s.stop_time, keep);
            if (r.resumed_from())
              return py::make_tuple("state", py::bytes(*r.resumed_from()), s.stop_time, keep);
            return py::make_tuple("settings", s.stop_time, s.step, sim::solver_name(s.solver),
                                  s.gain, py::make_tuple(s.q0[0], s.q0[1], s.q0[2]), keep);
          },
          [](py::tuple state) {
            const std::string kind = state.size() > 0 ? py::str(state[0]).cast<std::string>() : "";
            const bool keep =
                state.size() > 0 && PyObject_IsTrue(state[state.size() - 1].ptr()) == 1;
            if (kind == "settings" && state.size() == 7)
              return std::make_unique<Run>(
                  run_settings(state[1], state[2], state[3], state[4], state[5]), nullptr, keep);
            if (kind == "state" && state.size() == 4 && PyBytes_Check(state[1].ptr()))
              return Run::from_state(state[1].cast<std::string>(),
                                     finite_number(state[2], "stop_time"), keep);
            throw py::value_error("Simulation: not a pickled Simulation");
          }))
      .def_property_readonly("time", &Run::time,
                             "the time of the last sample run (NaN before the first)")
      .def_property_readonly("finished", &Run::finished)
      .def_property_readonly("stop_time", [](const Run& r) { return r.settings().stop_time; })
      .def_property_readonly("step", [](const Run& r) { return r.settings().step; })
      .def_property_readonly("gain", [](const Run& r) { return r.settings().gain; })
      .def_property_readonly("solver", [](const Run& r) {
        return std::string(sim::solver_name(r.settings().solver));
      });
}

}  // namespace pyvarnholt
