// The command line of `varnholt simulate`: its options, their checks and its
// help text. Every value is checked here, before anything runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/engine/simulation.h"

struct SimulateOptions {
  std::optional<double> stop_time, step, gain;
  std::optional<sim::Solver> solver;
  std::optional<sim::Vec3> q0;
  std::string out_dir = "out";
  std::string save_state, resume;  // empty: not asked for
  bool plot = true;
  bool mat = true;    // trace.mat (in a build with MAT files)
  bool view = true;   // view.html
  bool wait = false;  // for another run writing into out_dir to finish
  bool help = false;
};

// The files a run writes into its output directory.
extern const char* const kCsvName;            // "trace.csv"
extern const char* const kMatName;            // "trace.mat"
extern const char* const kPlotName;           // "plot.png"
extern const char* const kViewName;           // "view.html"
std::vector<std::string> run_output_names();  // the four

// Gives false with a message for a bad command line.
bool parse_simulate_options(const std::vector<std::string>& args, SimulateOptions* options,
                            std::string* error);

// Whether a state file can be saved at `path` after the run: it is written
// beside its place and renamed there, so its directory must exist and take
// new files, and the path must not name a directory. Checked before the run,
// so that a run is never done only to lose its state; false with the reason.
bool check_state_target(const std::string& path, std::string* why);

// Whether the run's files can go where the options say, checked before the
// run: --out names a directory or nothing yet (not a file, not a dangling
// symbolic link), none of its outputs is a directory, and neither
// --save-state nor --resume is, or resolves to, one of the run's own
// outputs. False with the reason.
bool check_run_files(const SimulateOptions& options, std::string* why);

extern const char* const kSimulateUsage;
