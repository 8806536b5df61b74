// The program the memory checker runs: the model library loaded and closed as
// the host does, and either a short default simulation (with a state round
// trip, a saved and reloaded state file and a run that stops on a block
// error) or every command call (answered and refused ones). Exits non-zero
// when anything does not go as it should; valgrind adds its own verdict.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "sim/files/state_file.h"
#include "tests/robustness/robustness_support.h"

namespace {

// Runs one of two workloads against the model library, a simulation or a table of command calls,
// and turns each broken expectation into a line on stderr and a count. A failed expectation does
// not stop the run; the count decides the exit status at the end. main notes the number of live
// MATLAB arrays before the library is opened and compares it once the library is closed and the
// host state reset, so arrays that a workload leaves behind count as a failure.
int g_failures = 0;

void expect(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "memory workload: %s\n", what.c_str());
  ++g_failures;
}

void simulate(host::MexFunction entry) {
  robustness::RunReport r = robustness::run_default_simulation(entry);
  expect(r.completed, "the default simulation failed: " + r.error);

  // A state saved to a file, loaded back and restored into a new simulation.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("varnholt-memory-" + std::to_string(::getpid()) + ".mat"))
                               .string();
  try {
    const sim::ModelIdentity identity = sim::query_model_identity(entry);
    sim::RunSettings settings;
    settings.stop_time = 0.005;
    {
      // The inner scope destroys this simulation before a second one is built on the same entry.
      sim::Simulation simulation(entry, settings);
      simulation.set_up();
      while (true) {
        simulation.sample();
        // The loop stops before advancing past the last sample, so the state saved below is the
        // one at that sample.
        if (simulation.at_last_sample()) break;
        simulation.advance();
      }
      sim::save_state(path, &simulation, identity);
      expect(simulation.terminate().empty(), "terminate failed");
    }
    sim::SavedState saved = sim::load_state(path, identity);
    // The resumed run is given 0.01, beyond the 0.005 at which the saved run stopped.
    sim::Simulation resumed(entry, sim::resume_settings(saved, 0.01));
    // Set-up comes before the restore, so the saved block states are what the next sample starts
    // from.
    resumed.set_up();
    sim::restore_blocks(&resumed, saved);
    resumed.sample();
    expect(resumed.terminate().empty(), "terminate after the resume failed");
  } catch (const sim::Error& e) {
    expect(false, std::string("the state file round trip failed: ") + e.what());
  }
  // Reached after success and after a caught sim::Error alike; a file that was never written is no
  // error for remove.
  std::filesystem::remove(path);

  // A run that the resolved-rate block stops: a NaN joint angle.
  sim::RunSettings failing;
  failing.stop_time = 0.005;
  failing.q0 = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
  try {
    sim::Simulation simulation(entry, failing);
    simulation.set_up();
    simulation.sample();
    // Reached only when nothing was thrown. expect counts the failure without throwing, so the
    // handler below stays out of it.
    expect(false, "a NaN joint angle did not stop the run");
  } catch (const sim::Error& e) {
    // The identifier is checked too, so that an unrelated error is not taken for the expected
    // stop.
    expect(std::string(e.what()).find("Coder:MATLAB:svd_matrixWithNaNInf") != std::string::npos,
           std::string("unexpected error: ") + e.what());
  }
}

void commands(host::MexFunction entry) {
  struct Command {
    std::vector<std::string> texts;
    double chart;      // appended as a number when positive
    const char* last;  // appended after the chart number when set
    // Whether the call must succeed; a row with false passes only when the command is refused.
    bool answered;
  };
  const Command table[] = {
      {{"sf_get_check_sum"}, 0, nullptr, true},
      {{"sf_get_check_sum", "machine"}, 0, nullptr, true},
      {{"sf_get_check_sum", "exportedFcn"}, 0, nullptr, true},
      {{"sf_get_check_sum", "makefile"}, 0, nullptr, true},
      {{"sf_get_check_sum", "target"}, 0, nullptr, true},
      {{"sf_get_check_sum", "chart"}, 2, nullptr, true},
      {{"get_autoinheritance_info", "Varnholt"}, 1, "Mh9XJCXlJ7egoxlpbLzT4G", true},
      {{"get_autoinheritance_info", "Varnholt"}, 2, "kxvSXqfA7NvGRuPcpCFCTG", true},
      {{"get_autoinheritance_info", "Varnholt"}, 3, "wrong checksum", true},
      {{"get_eml_resolved_functions_info", "Varnholt"}, 1, nullptr, true},
      {{"get_eml_resolved_functions_info", "Varnholt"}, 2, nullptr, true},
      {{"get_eml_resolved_functions_info", "Varnholt"}, 3, nullptr, true},
      {{"sf_debug_api", "instances"}, 0, nullptr, true},
      {{"sf_mex_unlock"}, 0, nullptr, true},
      {{"get_autoinheritance_info", "Other"}, 1, "Mh9XJCXlJ7egoxlpbLzT4G", false},
      {{"sf_get_check_sumX"}, 0, nullptr, false},
      {{"sf_debug_api", "nonsense"}, 0, nullptr, false},
      {{}, 0, nullptr, false},
  };
  for (const Command& c : table) {
    std::vector<mxArray*> args;
    for (const std::string& t : c.texts) args.push_back(mxCreateString(t.c_str()));
    // The order is texts, chart, last: the first get_autoinheritance_info row makes four
    // arguments, two strings, the number 1 and a string. A chart of 0 adds no argument.
    if (c.chart > 0) args.push_back(mxCreateDoubleScalar(c.chart));
    if (c.last != nullptr) args.push_back(mxCreateString(c.last));
    // These are the same arrays seen as const; args keeps the pointers through which they are
    // destroyed after the call.
    std::vector<const mxArray*> prhs(args.begin(), args.end());
    mxArray* result = nullptr;
    host::MexOutcome o =
        host::call_command(entry, 1, &result, static_cast<int>(prhs.size()), prhs.data());
    const std::string name = c.texts.empty() ? "(no arguments)" : c.texts[0];
    expect(o.ok == c.answered, name + (o.ok ? " was answered" : " failed: " + o.error));
    expect(o.leaked_temporaries == 0, name + " leaked temporaries");
    mxDestroyArray(result);
    for (mxArray* a : args) mxDestroyArray(a);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A missing or surplus argument gives an empty string, which matches neither workload and ends
  // in the usage text with status 2.
  const std::string what = argc == 2 ? argv[1] : "";
  if (what != "simulate" && what != "commands") {
    std::fprintf(stderr, "usage: memory_workload simulate|commands\n");
    return 2;
  }
  const long arrays = host::live_arrays();
  {
    host::ModelLibrary library;
    std::string error;
    if (!library.open(host::ModelLibrary::default_path(), &error)) {
      std::fprintf(stderr, "memory workload: cannot load the model library: %s\n", error.c_str());
      return 1;
    }
    if (what == "simulate") simulate(library.entry());
    else commands(library.entry());
    // Closing by hand lets the result be checked, and the end of the scope then destroys the
    // library object before the arrays are counted.
    expect(library.close(), "the library could not be closed (still locked)");
  }
  host::reset_host_state();
  expect(host::live_arrays() == arrays, "MATLAB arrays left alive");
  if (g_failures == 0) std::printf("memory workload: %s done\n", what.c_str());
  return g_failures == 0 ? 0 : 1;
}
