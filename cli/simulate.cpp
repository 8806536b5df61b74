// varnholt simulate: runs the default model and writes its trace, MAT file,
// plot and (when asked) its saved state, as one set: every file is written
// and checked whole before the first of them replaces an earlier run's. The
// run's memory does not grow with its length: the CSV is written as the run
// goes, and the samples for the MAT file and the plot wait in a scratch file.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/commands.h"
#include "cli/run_view.h"
#include "cli/simulate_options.h"
#include "cli/tools_common.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/stop_signals.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/engine/simulation.h"
#include "sim/engine/tracking_stats.h"
#include "sim/files/atomic_file.h"
#include "sim/files/mat_file.h"
#include "sim/files/output_set.h"
#include "sim/files/plot.h"
#include "sim/files/progress.h"
#include "sim/files/state_file.h"
#include "sim/files/trace.h"
#include "sim/files/trace_mat.h"
#include "sim/files/trace_spool.h"

namespace {

constexpr const char* kCommand = "varnholt simulate";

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
    case sim::Error::kSimulation:
      return kExitSimulationError;
    default:
      return kExitFailure;
  }
}

std::string display_time(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", t);
  return text;
}

// Whether the run writes trace.mat.
bool writes_mat(const SimulateOptions& o) { return o.mat && sim::kMatFilesBuilt; }

// An option given with --resume must agree with the state file.
bool agrees(const std::optional<double>& given, double saved) { return !given || *given == saved; }

// What a build without MAT files (Windows) is asked for, refused before
// anything runs; such a run writes no trace.mat.
bool this_build_can(const SimulateOptions& o, std::string* why) {
  if (!sim::kMatFilesBuilt && !o.save_state.empty())
    *why = std::string("--save-state writes a MAT file: ") + sim::kNoMatFiles;
  else if (!sim::kMatFilesBuilt && !o.resume.empty())
    *why = std::string("--resume reads a MAT file: ") + sim::kNoMatFiles;
  else return true;
  return false;
}

// ---------------------------------------------------------------------------
// Settings: everything that can refuse the run does so before a block runs
// or a file is touched.

struct RunStart {
  sim::ModelIdentity identity;
  sim::RunSettings settings;
  sim::StepPlan plan;
  std::unique_ptr<sim::SavedState> saved;
};

// kExitOk with `start` filled in, or the exit code after the message.
int read_settings(const SimulateOptions& o, host::MexFunction entry, RunStart* start) {
  const bool resuming = !o.resume.empty();
  if (resuming || !o.save_state.empty()) start->identity = sim::query_model_identity(entry);
  sim::RunSettings& settings = start->settings;
  if (resuming) {
    start->saved = std::make_unique<sim::SavedState>(sim::load_state(o.resume, start->identity));
    const sim::SavedState& saved = *start->saved;
    if (!agrees(o.step, saved.step) || !agrees(o.gain, saved.gain) ||
        (o.solver && *o.solver != saved.solver)) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "--step, --solver and --gain must match the state file when resuming "
                    "(it has step %.17g, solver %s, gain %.17g)",
                    saved.step, sim::solver_name(saved.solver), saved.gain);
      return usage_error(text);
    }
    settings = sim::resume_settings(saved, o.stop_time.value_or(settings.stop_time));
  } else {
    if (o.stop_time) settings.stop_time = *o.stop_time;
    if (o.step) settings.step = *o.step;
    if (o.gain) settings.gain = *o.gain;
    if (o.solver) settings.solver = *o.solver;
    if (o.q0) settings.q0 = *o.q0;
  }
  std::string problem;
  if (!sim::plan_steps(settings, &start->plan, &problem)) {
    // The default stop time, one revolution, may lie before a saved state.
    if (resuming && !o.stop_time)
      problem = "the state file continues from t = " + display_time(start->saved->integrator.time) +
                ": give a --stop-time after it (" + problem + ")";
    return usage_error(problem);
  }
  if (writes_mat(o) &&
      !sim::trace_fits_mat_file(static_cast<size_t>(start->plan.sample_count()), &problem))
    return usage_error(problem);
  return kExitOk;
}

// ---------------------------------------------------------------------------
// The output directory: made, locked for the run, cleared of the temporaries
// of runs that were killed.

// kExitOk with the lock taken, or the exit code after the message.
int take_output_directory(const SimulateOptions& o, platform::DirectoryLock* lock) {
  sim::make_directories(o.out_dir);
  switch (lock->acquire(o.out_dir, o.wait, sim::stop_requested)) {
    case platform::DirectoryLock::kLocked:
      break;
    case platform::DirectoryLock::kBusy:
      return failure("another run is writing into " + o.out_dir +
                     " (it holds the directory's lock); "
                     "give --wait to wait for it");
    case platform::DirectoryLock::kInterrupted:
      return failure("interrupted while waiting for the other run writing into " + o.out_dir);
    case platform::DirectoryLock::kFailed:
      return failure("cannot lock " + o.out_dir + " for the run: " + platform::error_text(errno));
  }
  std::vector<std::string> names = run_output_names();
  names.push_back(sim::kPlotDataName);
  names.push_back(sim::kTraceSpoolName);
  platform::remove_stale_temporaries(o.out_dir, names);
  if (!o.save_state.empty()) sim::remove_stale_temporaries_of(o.save_state);
  return kExitOk;
}

// ---------------------------------------------------------------------------
// The run.

struct RunRecord {
  RunRecord(const RunStart& start, bool view)
      : stats(start.settings.gain), view(run_view_points(view, start.settings)) {}
  // The samples for the MAT file and the plot, in a scratch file as the run
  // goes (null when the run writes neither).
  std::unique_ptr<sim::TraceSpool> trace;
  sim::TrackingStats stats;
  std::unique_ptr<view::ViewPoints> view;  // null with --no-view
  std::string error;                       // a block's error, or the interrupt
  bool interrupted = false;
  // The blocks' states, taken while they still run (null: none to save).
  std::unique_ptr<sim::StateSnapshot> snapshot;
};

// Runs to the stop time (or the error) with every sample streamed into `csv`,
// then terminates the blocks.
void run_recording(sim::Simulation* simulation, const RunStart& start, bool save_state,
                   sim::CsvTraceWriter* csv, RunRecord* record) {
  sim::ProgressBar progress(simulation->time(), start.settings.stop_time);
  sim::SampleFanout with_trace{record->trace.get(), csv, &record->stats, &progress};
  sim::SampleFanout without_trace{csv, &record->stats, &progress};
  sim::SampleFanout& sinks = record->trace ? with_trace : without_trace;
  sim::SampleFanout with_view{&sinks, record->view.get()};
  try {
    simulation->run(record->view ? &with_view : &sinks);
  } catch (const sim::Error& e) {
    if (e.kind() != sim::Error::kSimulation && e.kind() != sim::Error::kInterrupted) throw;
    record->error = e.what();
    record->interrupted = e.kind() == sim::Error::kInterrupted;
  }
  progress.finish();
  if (record->error.empty() && save_state)
    record->snapshot =
        std::make_unique<sim::StateSnapshot>(sim::capture_state(simulation, start.identity));
  const std::string terminate_error = simulation->terminate();
  if (record->error.empty() && !terminate_error.empty()) {
    record->error = terminate_error;
    record->snapshot.reset();
  }
}

// ---------------------------------------------------------------------------
// The outputs: each written whole into its temporary, then renamed in turn.

struct Outputs {
  std::string csv_path, mat_path, plot_path;
  std::string plot_note;  // where the plot is, or why there is none
  std::string mat_note;   // an earlier run's MAT file removed (--no-mat)
  std::string view_note;  // the same of the view
  bool state_saved = false;
};

// `plot_job` is the plot started with the run (null with --no-plot). The
// files are finished side by side: gnuplot draws the plot, the CSV writer's
// worker writes the last lines and syncs the file, the view's thread writes
// and syncs the page, and meanwhile the MAT file is written here. Of several
// failures the one reported is the first in the files' order (the plot's
// points, the CSV, the MAT file, the plot, the view, the state), whichever
// came first; any failure leaves every file of the set unrenamed and removed.
Outputs write_outputs(const SimulateOptions& o, const RunRecord& record, sim::CsvTraceWriter* csv,
                      sim::PlotJob* plot_job) {
  const std::filesystem::path out = platform::path_from_utf8(o.out_dir);
  Outputs outputs;
  outputs.csv_path = (out / kCsvName).string();
  outputs.mat_path = (out / kMatName).string();
  outputs.plot_path = (out / kPlotName).string();
  RunViewJob view_job((out / kViewName).string(), record.view.get());
  // The samples finished before an error are kept: complete lines only.
  csv->end_rows();
  std::exception_ptr mat_failure;  // reported after the CSV's
  try {
    if (record.trace) record.trace->end();
  } catch (const sim::Error&) {
    mat_failure = std::current_exception();
  }
  if (plot_job && !mat_failure) plot_job->draw(*record.trace);
  std::unique_ptr<sim::AtomicFile> mat;
  if (writes_mat(o) && !mat_failure) {
    try {
      mat = sim::prepare_trace_mat(outputs.mat_path, *record.trace);
    } catch (const sim::Error&) {
      mat_failure = std::current_exception();
    }
  }
  if (!writes_mat(o)) outputs.mat_path.clear();
  csv->finish();
  if (mat_failure) std::rethrow_exception(mat_failure);
  std::unique_ptr<sim::AtomicFile> plot;
  if (plot_job) {
    sim::PlotOutcome outcome;
    try {
      plot = plot_job->finish(&outcome);
    } catch (const sim::Error& e) {
      throw sim::Error(e.kind(), std::string(e.what()) + " (--no-plot runs without the plot)");
    }
    switch (outcome) {
      case sim::PlotOutcome::kWritten:
        outputs.plot_note = outputs.plot_path;
        break;
      case sim::PlotOutcome::kNoGnuplot:
        outputs.plot_note = "no plot: gnuplot is not installed";
        break;
      case sim::PlotOutcome::kTooFewSamples:
        outputs.plot_note = "no plot: fewer than two samples";
        break;
    }
  }
  const RunView view = view_job.finish();
  std::unique_ptr<sim::MatWriter> state;
  if (record.snapshot) state = sim::prepare_state(o.save_state, *record.snapshot);

  sim::OutputSet set;
  set.add(&csv->file());
  set.add(mat.get());
  set.add(plot.get());
  set.add(view.page.get());
  set.add(state ? &state->file() : nullptr);
  if (!plot && set.retire(outputs.plot_path))
    outputs.plot_note = (outputs.plot_note.empty() ? "no plot (--no-plot)" : outputs.plot_note) +
                        "; the older " + outputs.plot_path + " was removed";
  const std::string mat_place = (out / kMatName).string();
  if (!o.mat && set.retire(mat_place))
    outputs.mat_note = "none (--no-mat); the older " + mat_place + " was removed";
  if (!view.stale.empty()) set.retire(view.stale);
  set.commit();
  outputs.view_note = view.note;
  outputs.state_saved = state != nullptr;
  return outputs;
}

// ---------------------------------------------------------------------------
// The report.

void print_report(const sim::RunSettings& s, const sim::TrackingStats& stats, bool resumed) {
  std::printf("%s: %s, step %g s, gain %g, %s from t = %.6g to %.6g s%s\n", kCommand,
              sim::solver_name(s.solver), s.step, s.gain,
              tools::count_of(stats.samples(), "sample").c_str(),
              s.grid_origin + static_cast<double>(s.first_step) * s.step, stats.final_time(),
              resumed ? " (resumed)" : "");
  if (stats.samples() == 0) return;
  std::printf("tracking error: initial %.3g, final %.3g\n", stats.initial_error(),
              stats.final_error());
  if (stats.locked_on()) {
    std::printf(
        "locked on (error <= %g) at t = %.4g s; worst error after lock-on %.3g (at t = %.4g s)\n",
        stats.tolerance(), stats.lock_on_time(), stats.worst_after_lock_on(),
        stats.worst_after_lock_on_time());
    if (stats.settled())
      std::printf(
          "steady tracking from t = %.4g s (%g time constants 1/K after lock-on): "
          "worst error %.3g (at t = %.4g s)\n",
          stats.settled_from(), sim::kSettlingTimeConstants, stats.worst_steady(),
          stats.worst_steady_time());
  } else {
    std::printf("did not lock on: the error never fell to %g (smallest %.3g, at t = %.4g s)\n",
                stats.tolerance(), stats.smallest_error(), stats.smallest_error_time());
    if (stats.past_transient())
      std::printf(
          "after the start-up transient (from t = %.4g s, %g time constants 1/K): "
          "worst error %.3g (at t = %.4g s)\n",
          stats.transient_over_at(), sim::kSettlingTimeConstants, stats.worst_after_transient(),
          stats.worst_after_transient_time());
  }
}

// A run stopped by a block's error or an interrupt: what its files hold.
int report_stopped_run(const SimulateOptions& o, const RunRecord& record, const Outputs& outputs) {
  std::fprintf(stderr, "%s: %s%s\n", kCommand,
               record.interrupted ? "" : "simulation error: ", record.error.c_str());
  const std::string& note = outputs.plot_note;
  const size_t finished = static_cast<size_t>(record.stats.samples());
  const bool mat = !outputs.mat_path.empty();
  if (finished == 0)
    std::fprintf(stderr,
                 "%s: no sample was finished before that: %s holds its header only%s%s%s"
                 "%s%s\n",
                 kCommand, outputs.csv_path.c_str(), mat ? ", " : "", outputs.mat_path.c_str(),
                 mat ? " empty signals" : "", note.empty() ? "" : "; ", note.c_str());
  else
    std::fprintf(stderr, "%s: the %s finished before that %s in %s%s%s%s%s\n", kCommand,
                 tools::count_of(static_cast<long>(finished), "sample").c_str(),
                 finished == 1 ? "is" : "are", outputs.csv_path.c_str(), mat ? " and " : "",
                 outputs.mat_path.c_str(), note.empty() ? "" : "; ", note.c_str());
  if (!o.save_state.empty()) std::fprintf(stderr, "%s: no state saved\n", kCommand);
  return record.interrupted ? kExitFailure : kExitSimulationError;
}

int report_finished_run(const SimulateOptions& o, const RunStart& start, const RunRecord& record,
                        const Outputs& outputs) {
  print_report(start.settings, record.stats, start.saved != nullptr);
  std::printf("CSV trace: %s\n", outputs.csv_path.c_str());
  if (!outputs.mat_path.empty()) std::printf("MAT file: %s\n", outputs.mat_path.c_str());
  if (!outputs.mat_note.empty()) std::printf("MAT file: %s\n", outputs.mat_note.c_str());
  if (!outputs.plot_note.empty()) std::printf("plot: %s\n", outputs.plot_note.c_str());
  if (!outputs.view_note.empty()) std::printf("view: %s\n", outputs.view_note.c_str());
  if (outputs.state_saved) {
    std::printf("state: %s\n", o.save_state.c_str());
    // The last sample then lies between two grid times: the resumed run
    // steps on a grid of its own from there.
    if (start.plan.shortened_final_step)
      std::printf(
          "note: the stop time %s is not on the grid of step %g s: a run resumed from this "
          "state starts a grid of its own there and will not equal, bit for bit, one run "
          "made in one go\n",
          display_time(start.settings.stop_time).c_str(), start.settings.step);
  }
  return kExitOk;
}

// Options checked, library loaded: the run from its settings to its report.
int simulate(const SimulateOptions& o, host::MexFunction entry) {
  RunStart start;
  if (const int refused = read_settings(o, entry, &start); refused != kExitOk) return refused;

  sim::Simulation simulation(entry, start.settings);
  simulation.set_up();
  if (start.saved) sim::restore_blocks(&simulation, *start.saved);

  platform::DirectoryLock lock;
  if (const int refused = take_output_directory(o, &lock); refused != kExitOk) return refused;
  sim::CsvTraceWriter csv((platform::path_from_utf8(o.out_dir) / kCsvName).string());
  // gnuplot starts now, so that its start-up overlaps the run.
  std::unique_ptr<sim::PlotJob> plot;
  if (o.plot)
    plot =
        std::make_unique<sim::PlotJob>((platform::path_from_utf8(o.out_dir) / kPlotName).string());
  // Only the saved state needs the MAT-file library (trace.mat is written
  // without it). Without a plot it loads while the blocks run; with one,
  // after the run while gnuplot draws: loaded during the run it would take a
  // processor from the run while gnuplot starts. Its loading begins after
  // gnuplot's start in any case: while a library loads, a new process's exec
  // waits for the loading thread's use of the address space.
  std::optional<sim::MatLibraryPreload> mat_library;
  if (!o.save_state.empty() && (!plot || !plot->drawing())) mat_library.emplace();
  RunRecord record(start, o.view);
  if (writes_mat(o) || plot)
    record.trace = std::make_unique<sim::TraceSpool>(
        o.out_dir,
        (platform::path_from_utf8(o.out_dir) / (writes_mat(o) ? kMatName : kPlotName)).string());
  run_recording(&simulation, start, !o.save_state.empty(), &csv, &record);

  Outputs outputs;
  try {
    outputs = write_outputs(o, record, &csv, plot.get());
  } catch (const sim::Error& e) {
    // What the run found out comes first; then why nothing of it was kept.
    if (!record.error.empty())
      std::fprintf(stderr, "%s: %s%s\n", kCommand,
                   record.interrupted ? "" : "simulation error: ", record.error.c_str());
    return failure(e.what());
  }
  if (!record.error.empty()) return report_stopped_run(o, record, outputs);
  return report_finished_run(o, start, record, outputs);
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
  if (!this_build_can(o, &problem)) return usage_error(problem);
  if (!o.save_state.empty() && !check_state_target(o.save_state, &problem))
    return usage_error(problem);
  if (!check_run_files(o, &problem)) return usage_error(problem);

  host::ModelLibrary library;
  const std::string library_path = host::ModelLibrary::default_path();
  if (!library.open(library_path, &problem))
    return failure("cannot load the model library " + library_path + ": " + problem);
  // A hang-up, interrupt, quit or terminate request stops the run at its next
  // sample, so that what it finished is written as after a block error; one
  // that comes before the run starts stops it at its first sample, one that
  // comes after it lets the files be finished.
  sim::clear_stop_request();
  const platform::StopSignals stop_on_signals(sim::request_stop);
  try {
    return simulate(o, library.entry());
  } catch (const sim::Error& e) {
    std::fprintf(stderr, "%s: %s%s\n", kCommand,
                 e.kind() == sim::Error::kSimulation ? "simulation error: " : "", e.what());
    return exit_code_of(e);
  }
}
