// Parsing and checking the options of `varnholt simulate`.
#include "cli/simulate_options.h"

#include <filesystem>

#include "platform/path_text.h"
#include "sim/engine/quoted_text.h"
#include "sim/engine/setting_checks.h"
#include "sim/files/atomic_file.h"

// Turns the words after `varnholt simulate` into a SimulateOptions and checks the paths in it
// against the file system. parse_simulate_options walks the arguments once and stops at the first
// bad one. check_run_files and check_state_target then look at what is on disk, so they need the
// filled-in options and belong before the run. Failures share one form: the function returns false
// and leaves one message, starting with the option at fault where there is one, in the caller's
// string.
const char* const kSimulateUsage =
    "usage: varnholt simulate [options]\n"
    "\n"
    "Runs the Varnholt arm's closed tracking loop through the model library:\n"
    "the reference point p_ref(t) (chart 3), the end point p = fk(q) (chart 1),\n"
    "the desired velocity de = dp_ref/dt + K (p_ref - p), and the joint rates\n"
    "dq/dt = pinv(J(q)) de (chart 2), integrated with a fixed step.\n"
    "\n"
    "options:\n"
    "  --stop-time T       simulate until time T in seconds (default 2*pi, one revolution)\n"
    "  --step H            fixed step in seconds, > 0 (default 0.001)\n"
    "  --solver NAME       rk4 or euler (default rk4)\n"
    "  --gain K            feedback gain K (default 20)\n"
    "  --q0 Q1,Q2,Q3       initial joint angles in radians (default 0,0,0);\n"
    "                      nan is accepted, to reproduce the resolved-rate block's error\n"
    "  --out DIR           where trace.csv, trace.mat, plot.png and view.html go\n"
    "                      (default out/), replacing an earlier run's; trace.csv may\n"
    "                      be a device or FIFO (or a link to one, such as /dev/stdout),\n"
    "                      which then takes the lines straight as the run goes\n"
    "  --no-plot           do not draw plot.png (an earlier run's is removed)\n"
    "  --no-mat            do not write trace.mat, only the CSV trace (an earlier run's\n"
    "                      is removed)\n"
    "  --no-view           do not write view.html, the run to watch in a browser\n"
    "                      (an earlier run's is removed)\n"
    "  --wait              when another run is writing into the --out directory, wait\n"
    "                      for it to finish (without --wait the run is refused)\n"
    "  --save-state FILE   save every block's and the integrator's state at the stop time\n"
    "  --resume FILE       continue a run from a saved state; the step, solver, gain and\n"
    "                      joint angles come from the file, the trace starts again at\n"
    "                      its sample (the stop time still defaults to 2*pi)\n"
    "  --help              show this text\n"
    "\n"
    "Values may follow their option as the next argument or after '='.\n"
    "exit codes: 0 success, 1 failure (files, model library, an interrupt),\n"
    "            2 bad usage (refused before anything runs),\n"
    "            3 the simulation stopped with a block's error; the outputs then\n"
    "            hold every sample finished before it\n";

namespace {

// Returns false so that a caller can store the message and leave in one statement, `return
// fail(...)`. The pointer is written without a test, so it must not be null.
bool fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

// Looks at the last part of the path only: "runs/a.state" passes, while "runs/" (empty last part),
// "." and "runs/.." name directories and are refused. Nothing on disk is consulted.
bool file_name_given(const std::string& path) {
  if (path.empty()) return false;
  const std::string name = platform::utf8_from_path(platform::path_from_utf8(path).filename());
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

const char* const kCsvName = "trace.csv";
const char* const kMatName = "trace.mat";
const char* const kPlotName = "plot.png";
const char* const kViewName = "view.html";

// Both loops in check_run_files go through this list, so an output missing from it would be
// neither checked as a target nor protected from --save-state and --resume.
std::vector<std::string> run_output_names() { return {kCsvName, kMatName, kPlotName, kViewName}; }

namespace {

namespace fs = std::filesystem;

// Every name given is UTF-8 (platform/path_text.h).
fs::path path_of(const std::string& name) { return platform::path_from_utf8(name); }

// The place a path names: its directory resolved (symbolic links, "..")
// and its last part as given.
fs::path place_of(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path_of(path), ec);
  // weakly_canonical resolves the part that exists and only tidies the rest, so a directory not
  // made yet still gets a comparable form. From /work, "x/../a.csv" with no x there gives
  // /work/a.csv.
  const fs::path dir = fs::weakly_canonical(absolute.parent_path(), ec);
  return dir / absolute.filename();
}

// Whether two paths name one file: the same place, the same place once the
// last part's symbolic link is resolved too, or one file by two names (a
// hard link).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (place_of(a) == place_of(b)) return true;
  const fs::path pa = path_of(a), pb = path_of(b);
  const fs::path ra = fs::weakly_canonical(fs::absolute(pa, ec), ec);
  const fs::path rb = fs::weakly_canonical(fs::absolute(pb, ec), ec);
  // A failed resolution yields an empty path; without the first test, two failures would count as
  // the same file.
  if (!ra.empty() && ra == rb) return true;
  // equivalent reports an error for missing files, so both must exist first. This is the step that
  // catches hard links, whose paths differ however they are resolved.
  return fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec);
}

bool check_out_dir(const std::string& dir, std::string* why) {
  std::error_code ec;
  const fs::path place = path_of(dir);
  // symlink_status describes the link itself and does not follow it, so a dangling link counts as
  // existing here and reaches the test below instead of passing as a directory still to be made.
  const fs::file_status link = fs::symlink_status(place, ec);
  if (!fs::exists(link)) return true;  // made when the run starts
  if (fs::is_symlink(link) && !fs::exists(fs::status(place, ec))) {
    const fs::path target = fs::read_symlink(place, ec);
    return fail(why, "--out: " + dir + " is a symbolic link to " +
                         sim::quoted(platform::utf8_from_path(target)) + ", which does not exist");
  }
  const fs::file_status status = fs::status(place, ec);
  if (fs::is_directory(status)) return true;
  if (fs::is_regular_file(status))
    return fail(why, "--out: " + dir + " is a file, not a directory");
  // What is left is neither a directory nor a regular file, for example a device or a FIFO.
  return fail(why, "--out: " + dir + " is not a directory");
}

}  // namespace

bool check_run_files(const SimulateOptions& o, std::string* why) {
  // The directory comes first, so a bad --out is reported as such and not as a problem with one of
  // the files inside it.
  if (!check_out_dir(o.out_dir, why)) return false;
  std::error_code ec;
  const fs::path out = path_of(o.out_dir);
  // The one rule of every output (sim/files/atomic_file.h): the trace, a stream, may
  // go straight into a device or FIFO; the MAT file and the plot, read back
  // whole before they may replace anything, may not.
  for (const std::string& name : run_output_names()) {
    // All four names are tested, whatever --no-plot, --no-mat and --no-view say.
    const std::string file = (out / name).string();
    const sim::Streaming streaming =
        name == kCsvName ? sim::Streaming::kAllowed : sim::Streaming::kRefused;
    std::string problem;
    if (sim::check_output_target(file, streaming, &problem) == sim::OutputTarget::kNotARegularFile)
      return fail(why, "--out: " + problem);
  }
  // The path member is a reference into `o`, so the table copies no strings and must not outlive
  // the options.
  const struct {
    const char* option;
    const std::string& path;
  } inputs[] = {{"--save-state", o.save_state}, {"--resume", o.resume}};
  for (const auto& given : inputs) {
    if (given.path.empty()) continue;
    for (const std::string& name : run_output_names()) {
      const std::string file = (out / name).string();
      // With --out out, `--resume out/trace.csv` is refused here, since the run would write its
      // trace over the state it is to continue from.
      if (same_file(given.path, file))
        return fail(why, std::string(given.option) + ": " + given.path +
                             " is the run's own output " + file);
    }
  }
  return true;
}

bool check_state_target(const std::string& path, std::string* why) {
  std::string problem;
  if (!sim::can_replace(path, &problem)) return fail(why, "--save-state: " + problem);
  return true;
}

bool parse_simulate_options(const std::vector<std::string>& args, SimulateOptions* o,
                            std::string* error) {
  // The `value` lambda advances `i` as well, when it takes the next argument as the option's
  // value.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    // Kept apart from an empty string: "--out=" has a value, an empty one, while "--out" has none
    // and takes the next argument.
    std::optional<std::string> inline_value;
    if (name.rfind("--", 0) == 0) {
      // Only the first '=' splits, so "--out=a=b" gives the directory "a=b".
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    auto flag = [&](bool* target) {
      if (inline_value) return fail(error, name + " takes no value");
      *target = true;
      return true;
    };
    // The next argument is taken whatever it begins with, so `--gain -5` hands on "-5" and does
    // not look for an option of that name.
    auto value = [&](std::string* out) {
      if (inline_value) {
        *out = *inline_value;
        return true;
      }
      if (i + 1 >= args.size()) return fail(error, name + " needs a value");
      *out = args[++i];
      return true;
    };
    // The target is set only after the text has parsed; until then it keeps what it held.
    auto number = [&](std::optional<double>* target) {
      std::string text;
      if (!value(&text)) return false;
      double v;
      if (!sim::parse_setting_number(name, text, &v, error)) return false;
      *target = v;
      return true;
    };

    std::string text;
    if (name == "--help" || name == "-h") {
      if (!flag(&o->help)) return false;
    } else if (name == "--no-plot") {
      // flag can only set a bool to true, and the plot option has to become false, so a local
      // takes the result.
      bool on = false;
      if (!flag(&on)) return false;
      o->plot = false;
    } else if (name == "--no-mat") {
      bool on = false;
      if (!flag(&on)) return false;
      o->mat = false;
    } else if (name == "--no-view") {
      bool on = false;
      if (!flag(&on)) return false;
      o->view = false;
    } else if (name == "--wait") {
      if (!flag(&o->wait)) return false;
    } else if (name == "--stop-time") {
      // The order matters: the optional is dereferenced only once number has filled it.
      if (!number(&o->stop_time) || !sim::check_stop_time(name, *o->stop_time, error)) return false;
    } else if (name == "--step") {
      if (!number(&o->step) || !sim::check_step(name, *o->step, error)) return false;
    } else if (name == "--gain") {
      if (!number(&o->gain)) return false;
    } else if (name == "--solver") {
      if (!value(&text)) return false;
      sim::Solver s;
      if (!sim::parse_solver_setting(name, text, &s, error)) return false;
      o->solver = s;
    } else if (name == "--q0") {
      if (!value(&text)) return false;
      sim::Vec3 q;
      if (!sim::parse_start_pose_list(name, text, &q, error)) return false;
      o->q0 = q;
    } else if (name == "--out") {
      if (!value(&o->out_dir)) return false;
      // Reached by "--out=", which would otherwise replace the default "out" with an empty path.
      if (o->out_dir.empty()) return fail(error, "--out needs a directory");
    } else if (name == "--save-state") {
      if (!value(&o->save_state)) return false;
      if (!file_name_given(o->save_state)) return fail(error, "--save-state needs a file name");
    } else if (name == "--resume") {
      if (!value(&o->resume)) return false;
      // An empty string means "not asked for" in SimulateOptions, so "--resume=" would otherwise
      // start a fresh run without a word.
      if (o->resume.empty()) return fail(error, "--resume needs a file name");
    } else {
      // Quotes the argument as typed, so "--foo=1" appears whole and not cut at the '='.
      return fail(error, "unknown option " + sim::quoted(args[i]));
    }
  }
  // Tested after the loop, so the two options clash in either order.
  if (!o->resume.empty() && o->q0)
    return fail(error,
                "--q0 cannot be given with --resume: the joint angles come from the state file");
  return true;
}
