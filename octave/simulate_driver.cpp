// varnholt_simulate's MEX file (__varnholt_simulate__.mex): the simulator's
// engine inside Octave. Octave cannot call mexFunction with the host's method
// codes, so this file plays the engine: it loads Varnholt_sfun.mex from its
// own folder and drives the three chart blocks through it, exactly as the
// program does (the same engine code, so the same samples to the bit).
//
// [r, err] = __varnholt_simulate__(name, value, …): r holds the samples; a
// block's error is raised with the library's identifier, or, asked for, given
// in err (r then holds the samples finished before it).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime/engine_calls.h"
#include "host/runtime/host_session.h"
#include "host/runtime/mex.h"
#include "octave/simulate_arguments.h"
#include "platform/library_location.h"
#include "platform/shared_library.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/engine/saved_state.h"
#include "sim/engine/simulation.h"
#include "sim/files/state_file.h"

namespace {

// The identifiers of the driver's own refusals; a block's error keeps the
// library's.
constexpr const char* kSettingsId = "varnholt:simulate:settings";
constexpr const char* kStateFileId = "varnholt:simulate:stateFile";
constexpr const char* kFailedId = "varnholt:simulate:failed";
constexpr const char* kBlockErrorId = "varnholt:simulate:blockError";

struct Failure {
  std::string identifier, message;
  bool after_samples = false;  // a block's error: the samples before it are the result
};

// The model library's entry, loaded once from beside this file (and kept
// loaded: Octave may hold it as a MEX file of its own too).
host::MexFunction model_entry() {
  static host::MexFunction entry = nullptr;
  if (entry != nullptr) return entry;
  const std::string path =
      platform::directory_of_library_holding(reinterpret_cast<const void*>(&model_entry)) + "/" +
      VARNHOLT_MODEL_MEX_FILE;
  std::string why;
  void* library = platform::open_shared_library(path, &why);
  if (library == nullptr) throw sim::Error(sim::Error::kIo, "cannot load " + path + ": " + why);
  void* found = platform::find_library_symbol(library, "mexFunction");
  if (found == nullptr) throw sim::Error(sim::Error::kIo, path + " has no mexFunction");
  entry = reinterpret_cast<host::MexFunction>(found);
  return entry;
}

class Samples : public sim::SampleSink {
 public:
  void record(const sim::LoopSignals& sample) override { rows.push_back(sample); }
  std::vector<sim::LoopSignals> rows;
};

bool agrees(const std::optional<double>& given, double saved) { return !given || *given == saved; }

// The settings of the run: the arguments', or a state file's with the stop
// time given.
sim::RunSettings settings_of(const octave_face::SimulateArguments& a,
                             const sim::SavedState* saved) {
  sim::RunSettings settings;
  if (saved != nullptr) {
    if (!agrees(a.step, saved->step) || !agrees(a.gain, saved->gain) ||
        (a.solver && *a.solver != saved->solver)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "Step, Solver and Gain must match the state file when resuming "
                    "(it has step %.17g, solver %s, gain %.17g)",
                    saved->step, sim::solver_name(saved->solver), saved->gain);
      throw octave_face::ArgumentError{text};
    }
    if (a.q0) throw octave_face::ArgumentError{"Q0 comes from the state file when resuming"};
    return sim::resume_settings(*saved, a.stop_time.value_or(settings.stop_time));
  }
  if (a.stop_time) settings.stop_time = *a.stop_time;
  if (a.step) settings.step = *a.step;
  if (a.gain) settings.gain = *a.gain;
  if (a.solver) settings.solver = *a.solver;
  if (a.q0) settings.q0 = *a.q0;
  return settings;
}

// The run, its samples into `samples`; a block's error comes back as the
// failure, after the blocks were terminated.
std::optional<Failure> simulate(const octave_face::SimulateArguments& a, Samples* samples) {
  const host::MexFunction entry = model_entry();
  sim::ModelIdentity identity;
  if (!a.resume.empty() || !a.save_state.empty()) identity = sim::query_model_identity(entry);
  std::unique_ptr<sim::SavedState> saved;
  if (!a.resume.empty()) {
    try {
      saved = std::make_unique<sim::SavedState>(sim::load_state(a.resume, identity));
    } catch (const sim::Error& e) {
      return Failure{kStateFileId, e.what()};
    }
  }
  const sim::RunSettings settings = settings_of(a, saved.get());
  sim::StepPlan plan;
  std::string why;
  if (!sim::plan_steps(settings, &plan, &why)) throw octave_face::ArgumentError{why};
  samples->rows.reserve(static_cast<std::size_t>(plan.sample_count()));

  sim::Simulation simulation(entry, settings);
  std::optional<Failure> failure;
  std::unique_ptr<sim::StateSnapshot> snapshot;
  try {
    simulation.set_up();
    if (saved) sim::restore_blocks(&simulation, *saved);
    simulation.run(samples);
    if (!a.save_state.empty())
      snapshot = std::make_unique<sim::StateSnapshot>(sim::capture_state(&simulation, identity));
  } catch (const sim::Error& e) {
    if (e.kind() != sim::Error::kSimulation && e.kind() != sim::Error::kInterrupted) throw;
    failure = Failure{e.identifier().empty() ? kBlockErrorId : e.identifier(), e.what(), true};
  }
  const std::string terminate_error = simulation.terminate();
  if (!failure && !terminate_error.empty()) {
    failure = Failure{kBlockErrorId, terminate_error, true};
  }
  if (!failure && snapshot) sim::write_state(a.save_state, *snapshot);
  return failure;
}

mxArray* column_block(const std::vector<sim::LoopSignals>& rows,
                      const sim::Vec3 sim::LoopSignals::*field) {
  const mwSize n = rows.size();
  mxArray* a = mxCreateDoubleMatrix_730(n, 3, mxREAL);
  double* out = mxGetPr(a);
  for (mwSize i = 0; i < n; ++i) {
    for (mwSize j = 0; j < 3; ++j) out[j * n + i] = (rows[i].*field)[j];
  }
  return a;
}

mxArray* column(const std::vector<sim::LoopSignals>& rows, const double sim::LoopSignals::*field) {
  mxArray* a = mxCreateDoubleMatrix_730(rows.size(), 1, mxREAL);
  double* out = mxGetPr(a);
  for (std::size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].*field;
  return a;
}

// The result as the trace's MAT file holds it: t, tracking_error (N×1) and
// q, qdot, p, p_ref (N×3), one row per sample.
mxArray* result_of(const std::vector<sim::LoopSignals>& rows) {
  const char* names[] = {"t", "q", "qdot", "p", "p_ref", "tracking_error"};
  mxArray* r = mxCreateStructMatrix_730(1, 1, 6, names);
  mxSetField_730(r, 0, "t", column(rows, &sim::LoopSignals::t));
  mxSetField_730(r, 0, "q", column_block(rows, &sim::LoopSignals::q));
  mxSetField_730(r, 0, "qdot", column_block(rows, &sim::LoopSignals::qdot));
  mxSetField_730(r, 0, "p", column_block(rows, &sim::LoopSignals::p));
  mxSetField_730(r, 0, "p_ref", column_block(rows, &sim::LoopSignals::p_ref));
  mxSetField_730(r, 0, "tracking_error", column(rows, &sim::LoopSignals::error));
  return r;
}

mxArray* error_struct(const Failure& f) {
  const char* names[] = {"identifier", "message"};
  mxArray* e = mxCreateStructMatrix_730(1, 1, 2, names);
  mxSetField_730(e, 0, "identifier", mxCreateString(f.identifier.c_str()));
  mxSetField_730(e, 0, "message", mxCreateString(f.message.c_str()));
  return e;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[],
                                                                   int nrhs,
                                                                   const mxArray* prhs[]) {
  // Every object of the run is gone before an error is raised: Octave's
  // error is an exception, and nothing of the run is left to it.
  std::optional<Failure> failure;
  Samples samples;
  try {
    failure = simulate(octave_face::read_simulate_arguments(nrhs, prhs), &samples);
  } catch (const octave_face::ArgumentError& e) {
    failure = Failure{kSettingsId, e.message};
  } catch (const sim::Error& e) {
    failure = Failure{e.kind() == sim::Error::kInput ? kStateFileId : kFailedId, e.what()};
  }
  if (failure && (nlhs < 2 || !failure->after_samples)) {
    const Failure f = *failure;
    samples.rows = {};
    host::raise_matlab_error(f.identifier, f.message);
  }
  plhs[0] = result_of(samples.rows);
  if (nlhs >= 2)
    plhs[1] = failure ? error_struct(*failure) : mxCreateDoubleMatrix_730(0, 0, mxREAL);
}
