// varnholt simulate: runs the default model and writes its trace, MAT file,
// plot and (when asked) its saved state.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/commands.h"
#include "cli/simulate_options.h"
#include "cli/tools_common.h"
#include "sim/error.h"
#include "sim/model_identity.h"
#include "sim/plot.h"
#include "sim/progress.h"
#include "sim/simulation.h"
#include "sim/state_file.h"
#include "sim/trace.h"
#include "sim/trace_mat.h"
#include "sim/tracking_stats.h"

namespace {

constexpr const char* kCommand = "varnholt simulate";
constexpr const char* kCsvName = "trace.csv";
constexpr const char* kMatName = "trace.mat";
constexpr const char* kPlotName = "plot.png";

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n(see varnholt simulate --help)\n", kCommand, message.c_str());
  return kExitUsage;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kCommand, message.c_str());
  return kExitFailure;
}

int exit_code_of(const sim::Error& e) {
  switch (e.kind()) {
    case sim::Error::kSimulation: return kExitSimulationError;
    default: return kExitFailure;
  }
}

// An interrupt or a terminate request stops the run at its next sample, so
// that what it finished is written as after a block error; one that comes
// before the run starts stops it at its first sample, one that comes after it
// lets the files be finished.
class StopOnSignals {
 public:
  StopOnSignals() {
    sim::clear_stop_request();
    struct sigaction action {};
    action.sa_handler = [](int) { sim::request_stop(); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
  }
  ~StopOnSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
  }

 private:
  struct sigaction old_int_ {}, old_term_ {};
};

std::string display_time(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", t);
  return text;
}

// An option given with --resume must agree with the state file.
bool agrees(const std::optional<double>& given, double saved) { return !given || *given == saved; }

void print_report(const sim::RunSettings& s, const sim::TrackingStats& stats, bool resumed) {
  std::printf("%s: %s, step %g s, gain %g, %s from t = %.6g to %.6g s%s\n", kCommand,
              sim::solver_name(s.solver), s.step, s.gain,
              tools::count_of(stats.samples(), "sample").c_str(),
              s.grid_origin + static_cast<double>(s.first_step) * s.step, stats.final_time(),
              resumed ? " (resumed)" : "");
  if (stats.samples() == 0) return;
  std::printf("tracking error: initial %.3g, final %.3g\n", stats.initial_error(), stats.final_error());
  if (stats.locked_on()) {
    std::printf("locked on (error <= %g) at t = %.4g s; worst error after lock-on %.3g (at t = %.4g s)\n",
                stats.tolerance(), stats.lock_on_time(), stats.worst_after_lock_on(),
                stats.worst_after_lock_on_time());
    if (stats.settled())
      std::printf("steady tracking from t = %.4g s (%g time constants 1/K after lock-on): "
                  "worst error %.3g (at t = %.4g s)\n",
                  stats.settled_from(), sim::kSettlingTimeConstants, stats.worst_steady(),
                  stats.worst_steady_time());
  } else {
    std::printf("did not lock on: the error never fell to %g (smallest %.3g, at t = %.4g s)\n",
                stats.tolerance(), stats.smallest_error(), stats.smallest_error_time());
    if (stats.past_transient())
      std::printf("after the start-up transient (from t = %.4g s, %g time constants 1/K): "
                  "worst error %.3g (at t = %.4g s)\n",
                  stats.transient_over_at(), sim::kSettlingTimeConstants,
                  stats.worst_after_transient(), stats.worst_after_transient_time());
  }
}

}  // namespace

int run_simulate(const std::vector<std::string>& args) {
  SimulateOptions o;
  std::string problem;
  if (!parse_simulate_options(args, &o, &problem)) return usage_error(problem);
  if (o.help) {
    std::fputs(kSimulateUsage, stdout);
    return kExitOk;
  }

  if (!o.save_state.empty() && !check_state_target(o.save_state, &problem)) return usage_error(problem);

  host::ModelLibrary library;
  const std::string library_path = host::ModelLibrary::default_path();
  if (!library.open(library_path, &problem))
    return failure("cannot load the model library " + library_path + ": " + problem);
  const host::MexFunction entry = library.entry();
  const bool resuming = !o.resume.empty();
  StopOnSignals stop_on_signals;

  try {
    // Everything that can refuse the run does so before a block runs or a
    // file is touched.
    sim::ModelIdentity identity;
    if (resuming || !o.save_state.empty()) identity = sim::query_model_identity(entry);
    sim::RunSettings settings;
    std::unique_ptr<sim::SavedState> saved;
    if (resuming) {
      saved = std::make_unique<sim::SavedState>(sim::load_state(o.resume, identity));
      if (!agrees(o.step, saved->step) || !agrees(o.gain, saved->gain) ||
          (o.solver && *o.solver != saved->solver)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "--step, --solver and --gain must match the state file when resuming "
                      "(it has step %.17g, solver %s, gain %.17g)",
                      saved->step, sim::solver_name(saved->solver), saved->gain);
        return usage_error(text);
      }
      settings = sim::resume_settings(*saved, o.stop_time.value_or(settings.stop_time));
    } else {
      if (o.stop_time) settings.stop_time = *o.stop_time;
      if (o.step) settings.step = *o.step;
      if (o.gain) settings.gain = *o.gain;
      if (o.solver) settings.solver = *o.solver;
      if (o.q0) settings.q0 = *o.q0;
    }
    sim::StepPlan plan;
    if (!sim::plan_steps(settings, &plan, &problem)) {
      // The default stop time, one revolution, may lie before a saved state.
      if (resuming && !o.stop_time)
        problem = "the state file continues from t = " + display_time(saved->integrator.time) +
                  ": give a --stop-time after it (" + problem + ")";
      return usage_error(problem);
    }

    sim::Simulation simulation(entry, settings);
    simulation.set_up();
    if (saved) sim::restore_blocks(&simulation, *saved);

    sim::make_directories(o.out_dir);
    const std::filesystem::path out(o.out_dir);
    sim::CsvTraceWriter csv((out / kCsvName).string());
    sim::Trace trace(plan.sample_count());
    sim::TrackingStats stats(settings.gain);
    sim::ProgressBar progress(simulation.time(), settings.stop_time);
    sim::SampleFanout sinks{&trace, &csv, &stats, &progress};

    std::string simulation_error;
    bool interrupted = false;
    try {
      simulation.run(&sinks);
    } catch (const sim::Error& e) {
      if (e.kind() != sim::Error::kSimulation && e.kind() != sim::Error::kInterrupted) throw;
      simulation_error = e.what();
      interrupted = e.kind() == sim::Error::kInterrupted;
    }
    progress.finish();

    // The blocks' states are taken while they still run; the files are
    // written after terminate, the trace first, so that a failure to write
    // the state loses no trace.
    std::unique_ptr<sim::StateSnapshot> snapshot;
    if (simulation_error.empty() && !o.save_state.empty())
      snapshot = std::make_unique<sim::StateSnapshot>(sim::capture_state(&simulation, identity));
    const std::string terminate_error = simulation.terminate();
    if (simulation_error.empty() && !terminate_error.empty()) {
      simulation_error = terminate_error;
      snapshot.reset();
    }

    // The samples finished before an error are kept: complete lines only.
    csv.commit();
    sim::write_trace_mat((out / kMatName).string(), trace.rows());
    const std::string plot_path = (out / kPlotName).string();
    std::string plot_note, plot_failure;
    bool plot_written = false;
    if (o.plot) {
      try {
        switch (sim::write_plot(plot_path, trace.rows())) {
          case sim::PlotOutcome::kWritten:
            plot_note = plot_path;
            plot_written = true;
            break;
          case sim::PlotOutcome::kNoGnuplot: plot_note = "no plot: gnuplot is not installed"; break;
          case sim::PlotOutcome::kTooFewSamples: plot_note = "no plot: fewer than two samples"; break;
        }
      } catch (const sim::Error& e) {
        plot_failure = e.what();
        plot_note = "no plot: " + plot_failure;
      }
    }
    // The directory tells of this run only: an earlier run's plot beside
    // this run's trace would show another run.
    std::error_code ec;
    if (!plot_written && std::filesystem::is_regular_file(plot_path, ec) &&
        std::filesystem::remove(plot_path, ec))
      plot_note = (plot_note.empty() ? "no plot (--no-plot)" : plot_note) + "; the older " + plot_path +
                  " was removed";
    if (snapshot) sim::write_state(o.save_state, *snapshot);
    const bool state_saved = snapshot != nullptr;

    if (!simulation_error.empty()) {
      std::fprintf(stderr, "%s: %s%s\n", kCommand, interrupted ? "" : "simulation error: ",
                   simulation_error.c_str());
      const size_t finished = trace.rows().size();
      if (finished == 0)
        std::fprintf(stderr, "%s: no sample was finished before that: %s holds its header only, %s "
                     "empty signals%s%s\n", kCommand, (out / kCsvName).c_str(), (out / kMatName).c_str(),
                     plot_note.empty() ? "" : "; ", plot_note.c_str());
      else
        std::fprintf(stderr, "%s: the %s finished before that %s in %s and %s%s%s\n", kCommand,
                     tools::count_of(static_cast<long>(finished), "sample").c_str(),
                     finished == 1 ? "is" : "are", (out / kCsvName).c_str(),
                     (out / kMatName).c_str(), plot_note.empty() ? "" : "; ", plot_note.c_str());
      if (!o.save_state.empty()) std::fprintf(stderr, "%s: no state saved\n", kCommand);
      return interrupted ? kExitFailure : kExitSimulationError;
    }
    print_report(settings, stats, resuming);
    std::printf("CSV trace: %s\nMAT file: %s\n", (out / kCsvName).c_str(), (out / kMatName).c_str());
    if (!plot_note.empty()) std::printf("plot: %s\n", plot_note.c_str());
    if (state_saved) std::printf("state: %s\n", o.save_state.c_str());
    if (!plot_failure.empty()) return failure(plot_failure);
    return kExitOk;
  } catch (const sim::Error& e) {
    std::fprintf(stderr, "%s: %s%s\n", kCommand,
                 e.kind() == sim::Error::kSimulation ? "simulation error: " : "", e.what());
    return exit_code_of(e);
  }
}
