// A simulation driven from Python (varnholt.Simulation), its recorded samples
// given as varnholt.Result (result.h). The loop, the solvers, the trace
// and the saved state are the simulator engine's; this adds the Python objects.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "python/core/result.h"
#include "sim/engine/error.h"
#include "sim/engine/saved_state.h"
#include "sim/engine/simulation.h"
#include "sim/engine/tracking_stats.h"
#include "sim/files/trace.h"

namespace pyvarnholt {

namespace py = pybind11;

class Run {
 public:
  // Without `keep_samples` the run keeps its summary figures only (result()
  // has no samples): its memory does not grow with its length.
  explicit Run(const sim::RunSettings& settings, const sim::SavedState* resume = nullptr,
               bool keep_samples = true);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Runs every sample up to time t (the grid sample at or before it; all of
  // them from the stop time on). A block error raises varnholt.BlockError; the
  // samples finished before it stay in result(). Ctrl-C on the main thread
  // raises KeyboardInterrupt at the next sample, and a later call goes on.
  void advance_to(double t);
  Result result() const;
  // The same Result with the samples handed over instead of copied, so that
  // they are held once: for a run that is done with (varnholt.simulate's).
  // The run has no samples after it.
  Result take_result();
  // The state after the last sample, as the bytes of the program's state file.
  py::bytes save_state();
  // A run that continues from such bytes (a state file's contents) to `stop_time`.
  static std::unique_ptr<Run> from_state(const std::string& bytes, double stop_time,
                                         bool keep_samples = true);
  bool keeps_samples() const { return keep_samples_; }
  // The bytes a run made by from_state began with (null for one made from settings).
  const std::string* resumed_from() const { return resumed_from_ ? &*resumed_from_ : nullptr; }

  double time() const;  // of the last sample (NaN before the first)
  bool finished() const { return simulation_->finished(); }
  const sim::RunSettings& settings() const { return simulation_->settings(); }

 private:
  // Throws the error that stopped the run, if one did.
  void check_not_failed() const;

  std::unique_ptr<sim::Simulation> simulation_;
  sim::Trace trace_;
  sim::TrackingStats stats_;
  sim::SampleFanout sinks_;
  std::optional<sim::Error> failure_;
  std::optional<std::string> resumed_from_;
  bool keep_samples_;
};

void bind_run(py::module_& m);

}  // namespace pyvarnholt
