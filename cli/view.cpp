// varnholt view: the view page (an HTML file to open in a browser) of any
// trace CSV, the program's, the Python module's or a resumed run's, read a
// line at a time so that its length does not matter.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "sim/engine/error.h"
#include "sim/engine/quoted_text.h"
#include "sim/engine/setting_checks.h"
#include "sim/files/atomic_file.h"
#include "view/trace_csv.h"
#include "view/view_page.h"
#include "view/view_points.h"

namespace {

// Turns one trace CSV into one HTML page and prints how many samples and frames went into it. The
// arguments are parsed into a ViewOptions first, and a bad one ends the run with the usage code
// before the trace is read. The rows then stream one at a time into a ViewPoints, from which the
// page is written, and the finished file is renamed into place last. Failures after parsing arrive
// as sim::Error and give the failure code.
constexpr const char* kCommand = "varnholt view";

constexpr const char* kViewUsage =
    "usage: varnholt view TRACE.csv [--out FILE] [--solver NAME] [--gain K]\n"
    "\n"
    "Writes one self-contained HTML file that shows the run of a trace (as\n"
    "varnholt simulate and the Python module's to_csv write it): the arm in 3D\n"
    "against its reference, a time slider with play and pause, and the joint\n"
    "angles, joint rates, tracking error and |det J| over time. It opens offline\n"
    "in a browser; a trace of any length gives a file of about the same size.\n"
    "\n"
    "options:\n"
    "  --out FILE      the page (default: beside the trace, its name with .html)\n"
    "  --solver NAME   rk4 or euler, shown in the page's header (a trace does not record it)\n"
    "  --gain K        the feedback gain, for the header and the steady-tracking figures\n"
    "  --help          show this text\n"
    "\n"
    "exit codes: 0 success, 1 failure (a file that is not a trace, files),\n"
    "            2 bad usage\n";

// An empty trace or out means "not given yet": that is how a second trace is noticed and when the
// default page name applies.
struct ViewOptions {
  std::string trace, out;
  view::RunDescription description;
  bool help = false;
};

// The result is false in every case, so a caller can store the message and leave in one return
// statement.
bool fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

bool parse_view_options(const std::vector<std::string>& args, ViewOptions* o, std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    // Only the first '=' splits, so --out=a=b.html gives --out and a=b.html; a trace named a=b.csv
    // has no leading dashes and stays whole.
    if (name.rfind("--", 0) == 0 && name.find('=') != std::string::npos) {
      inline_value = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
    }
    // Without an inline value this consumes the next argument by advancing i, even one that starts
    // with a dash, so call it once per option.
    auto value = [&](std::string* out) {
      if (inline_value) {
        *out = *inline_value;
        return true;
      }
      if (i + 1 >= args.size()) return fail(error, name + " needs a value");
      *out = args[++i];
      return true;
    };
    std::string text;
    if (name == "--help" || name == "-h") {
      if (inline_value) return fail(error, name + " takes no value");
      o->help = true;
    } else if (name == "--out") {
      if (!value(&o->out)) return false;
      // An empty name left in place would look like a missing --out and silently select the
      // default.
      if (o->out.empty()) return fail(error, "--out needs a file name");
    } else if (name == "--solver") {
      sim::Solver solver;
      if (!value(&text) || !sim::parse_solver_setting(name, text, &solver, error)) return false;
      o->description.solver = solver;
    } else if (name == "--gain") {
      double gain;
      if (!value(&text) || !sim::parse_setting_number(name, text, &gain, error)) return false;
      // A lone "-" is too short to be an option and is taken as a file name.
      o->description.gain = gain;
    } else if (name.size() > 1 && name[0] == '-') {
      return fail(error, "unknown option " + sim::quoted(args[i]));
    } else if (!o->trace.empty()) {
      return fail(error, "one trace only: " + sim::quoted(o->trace) + " and " + sim::quoted(name));
    } else {
      o->trace = name;
    }
  }
  // Tested after the loop, so --help needs no trace but does not hide a bad argument beside it.
  if (o->help) return true;
  if (o->trace.empty()) return fail(error, "which trace? give its CSV file");
  // runs/a.csv gives runs/a.html; a trace already ending in .html gives its own name, which
  // run_view then refuses.
  if (o->out.empty()) o->out = std::filesystem::path(o->trace).replace_extension(".html").string();
  return true;
}

// Compares the files themselves, so a.csv and ./a.csv match. A path that does not exist sets ec
// and gives false, the usual case for a new page.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n(see varnholt view --help)\n", kCommand, message.c_str());
  return kExitUsage;
}

}  // namespace

int run_view(const std::vector<std::string>& args) {
  ViewOptions o;
  std::string problem;
  if (!parse_view_options(args, &o, &problem)) return usage_error(problem);
  if (o.help) {
    std::fputs(kViewUsage, stdout);
    return kExitOk;
  }
  if (same_file(o.trace, o.out)) return usage_error("--out: " + o.out + " is the trace itself");
  if (!sim::can_replace(o.out, &problem)) return usage_error("--out: " + problem);
  try {
    view::ViewPoints points(o.description);
    view::read_trace_csv(o.trace, [&](const sim::TraceRow& row) { points.add(row); });
    // Checked before the output is touched, so an empty trace leaves an earlier page alone.
    if (points.samples() == 0)
      throw sim::Error(sim::Error::kInput, o.trace + ": the trace holds no sample");
    sim::remove_stale_temporaries_of(o.out);
    view::write_view_page(o.out, points)->rename_into_place();
    std::printf("view: %s (%ld samples, %zu frames)\n", o.out.c_str(), points.samples(),
                points.frames().size());
  } catch (const sim::Error& e) {
    std::fprintf(stderr, "%s: %s\n", kCommand, e.what());
    return kExitFailure;
  }
  return kExitOk;
}
