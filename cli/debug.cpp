// varnholt debug: the default model's run under the line debugger of the
// three script blocks, driven from a terminal or by a commands script.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/debug_input.h"
#include "cli/debug_session.h"
#include "cli/display/value_display.h"
#include "cli/simulate_options.h"
#include "cli/tools_common.h"
#include "host/runtime/host_session.h"
#include "sim/engine/error.h"
#include "sim/engine/quoted_text.h"
#include "sim/engine/simulation.h"

namespace {

// Reads the options, loads the model library, opens a source of commands and runs a simulation
// while a debugger observes it. Control passes from the commands given before the run to the
// sample loop, then to termination, the closing report and the commands given after the run. The
// runtime's events reach the debugger through the observer installed for that time, and the sample
// loop asks the debugger only whether to quit. Errors raised inside the loop become a reported
// outcome, while those raised around it are turned into exit codes by the outer handler.
constexpr const char* kTool = "debug";

constexpr const char* kUsage =
    "usage: varnholt debug [--commands FILE] [--stop-time T] [--step H]\n"
    "                      [--solver rk4|euler] [--gain K] [--q0 Q1,Q2,Q3]\n"
    "\n"
    "Runs the default model (the arm's tracking loop, set up as varnholt simulate\n"
    "would with the same options) under a line debugger of the three script\n"
    "blocks c1 (forward kinematics), c2 (resolved rate) and c3 (reference).\n"
    "Commands come from the terminal (with line editing and history, except on\n"
    "Windows), from FILE with --commands, or from standard input when it is not\n"
    "a terminal; they are read before the run (set breakpoints, then say run),\n"
    "at every stop, and after the run (coverage). The end of the commands quits.\n"
    "\n"
    "Exit status: 0 the run finished or was quit; 1 the model library or the\n"
    "commands file could not be opened; 2 bad usage; 3 the run stopped with a\n"
    "block's error.\n";

// The options of a run, as varnholt simulate reads them.
constexpr const char* kRunOptions[] = {"--stop-time", "--step", "--solver", "--gain", "--q0"};

// Gives back the usage exit code, so that a caller can report and leave in one return statement.
int usage_error(const std::string& message) {
  tools::complain(kTool, message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

bool is_run_option(const std::string& name) {
  for (const char* o : kRunOptions)
    if (name == o) return true;
  return false;
}

// Only options that were given are copied; the others keep the defaults RunSettings starts with.
sim::RunSettings settings_of(const SimulateOptions& o) {
  sim::RunSettings s;
  if (o.stop_time) s.stop_time = *o.stop_time;
  if (o.step) s.step = *o.step;
  if (o.gain) s.gain = *o.gain;
  if (o.solver) s.solver = *o.solver;
  if (o.q0) s.q0 = *o.q0;
  return s;
}

// Only passes the request on, because little else may be done inside a signal handler.
void on_interrupt(int) { debug::request_interrupt(); }

// Installs the debugger as the runtime's observer for as long as it lives, so
// that no event reaches a debugger that is gone, whichever way the run ends.
class ObserverInstalled {
 public:
  explicit ObserverInstalled(host::DebugObserver* observer) {
    host::debugger::set_observer(observer);
  }
  ~ObserverInstalled() { host::debugger::set_observer(nullptr); }
  // A copy's destructor would clear the observer while the first object still relies on it, so
  // copying is ruled out.
  ObserverInstalled(const ObserverInstalled&) = delete;
  ObserverInstalled& operator=(const ObserverInstalled&) = delete;
};

struct RunOutcome {
  bool failed = false;
  std::string error;
};

// Sample by sample, so that a quit at a stop ends the run after the pass it
// was given in.
RunOutcome run(sim::Simulation* simulation, const debug::Debugger& debugger) {
  RunOutcome outcome;
  try {
    // Set-up is inside the try, so its errors are reported like those of a sample.
    simulation->set_up();
    for (;;) {
      simulation->sample();
      // A quit given during the sample ends the loop before the time advances, and the last sample
      // is not followed by an advance.
      if (debugger.quitting() || simulation->at_last_sample()) break;
      simulation->advance();
      // Advancing can run the blocks too (RK4's minor steps), so a quit may arrive here; without
      // this test one more sample would run.
      if (debugger.quitting()) break;
    }
  } catch (const sim::Error& e) {
    outcome.failed = true;
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace

int run_debug(const std::vector<std::string>& args) {
  std::string commands_path;
  std::vector<std::string> run_args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::size_t eq = a.find('=');
    // Splits "--step=0.01" into the name "--step" and, further down, the value "0.01". An argument
    // without the leading dashes is kept whole.
    const std::string name =
        a.compare(0, 2, "--") == 0 && eq != std::string::npos ? a.substr(0, eq) : a;
    // Help is given as soon as it is met, so later arguments are not checked and no library is
    // loaded.
    if (name == "--help" || name == "-h") {
      std::printf("%s\nCommands:\n\n%s", kUsage, debug::command_help());
      return kExitOk;
    }
    if (name != "--commands" && !is_run_option(name))
      return usage_error("unknown option " + sim::quoted(a));
    std::string value;
    if (eq != std::string::npos && name != a) {
      value = a.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed as the value whatever it starts with, so a negative number
      // can follow its option after a space.
      value = args[++i];
    } else {
      return usage_error(name + " needs a value");
    }
    if (name == "--commands") {
      if (value.empty()) return usage_error("--commands needs a file name");
      // When the option is repeated, the last file name wins.
      commands_path = value;
    } else {
      // Both spellings are passed on as a name followed by a value, so "--gain=2" and "--gain 2"
      // look the same to the parser.
      run_args.push_back(name);
      run_args.push_back(value);
    }
  }
  SimulateOptions options;
  std::string error;
  if (!parse_simulate_options(run_args, &options, &error)) return usage_error(error);
  const sim::RunSettings settings = settings_of(options);

  // Declared outside the try block, so the library outlives the simulation that is built on its
  // entry.
  host::ModelLibrary library;
  if (!tools::open_model_library(&library, kTool)) return kExitFailure;
  // An empty path means that no file was named, and the commands then come from the terminal or
  // standard input.
  std::unique_ptr<debug::CommandInput> input = debug::open_command_input(commands_path, &error);
  if (input == nullptr) {
    tools::complain(kTool, error);
    return kExitFailure;
  }

  int status = kExitOk;
  try {
    sim::Simulation simulation(library.entry(), settings);
    debug::Debugger debugger(input.get());
    // Declared last, so it is destroyed first: the observer is cleared before the debugger and the
    // simulation go.
    const ObserverInstalled installed(&debugger);
    if (input->interactive()) {
      std::printf(
          "Varnholt debugger: the default model with %s, step %s, until t = %s. Say help.\n",
          sim::solver_name(settings.solver), display::format_double(settings.step).c_str(),
          display::format_double(settings.stop_time).c_str());
    }
    // When this gives false the run is skipped altogether and the status stays 0.
    if (debugger.before_run()) {
      // The handler is in place only while the model runs and only with interactive input. SIG_DFL
      // is just a filler in the other case, where previous is not used.
      void (*previous)(int) = input->interactive() ? std::signal(SIGINT, on_interrupt) : SIG_DFL;
      const RunOutcome outcome = run(&simulation, debugger);
      if (input->interactive()) std::signal(SIGINT, previous);
      // Called however the loop ended, after a quit or an error as well. Its own failure comes
      // back as text, so the outcome of the run can still be reported first.
      const std::string terminate_error = simulation.terminate();
      const std::string at = display::format_double(simulation.time());
      // Quit is tested before failure: an error raised in the rest of the pass after a quit is
      // reported as a quit and does not change the status.
      if (debugger.quitting()) {
        // The run goes on to the end of the pass it was quit in (a sample and,
        // with RK4, its minor steps): the time to name is the stop's.
        std::printf("The run was ended by quit at t = %s\n",
                    display::format_double(debugger.position().time).c_str());
      } else if (outcome.failed) {
        std::printf("The run stopped with an error at t = %s: %s\n", at.c_str(),
                    outcome.error.c_str());
        status = kExitSimulationError;
        // A runtime that does not tell its observer of a raise gives no stop.
        if (debugger.raise_unreported())
          std::printf(
              "(the error breakpoint did not stop: the runtime did not report the raise)\n");
      } else {
        std::printf("The run finished at t = %s after %s\n", at.c_str(),
                    tools::count_of(simulation.samples_done(), "sample").c_str());
      }
      // A failed termination changes the exit status only if the run itself had not already
      // failed.
      if (!terminate_error.empty()) {
        tools::complain(kTool, terminate_error);
        if (status == kExitOk) status = kExitSimulationError;
      }
      // Also reached after a run that stopped with an error, so coverage can still be asked for
      // then.
      if (!debugger.quitting()) debugger.after_run();
    }
  } catch (const sim::Error& e) {
    // Input errors count as bad usage (2) and other errors as failure (1). Errors from the sample
    // loop do not get here, since run() catches them.
    if (e.kind() == sim::Error::kInput) return usage_error(e.what());
    tools::complain(kTool, e.what());
    return kExitFailure;
  }
  std::fflush(stdout);
  return status;
}
