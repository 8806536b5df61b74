// Shared helpers of the simulator's tests.
#include "tests/sim/sim_support.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "sim/error.h"

namespace simtest {

host::MexFunction entry() {
  static host::ModelLibrary* library = [] {
    auto* l = new host::ModelLibrary;
    std::string error;
    if (!l->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      ADD_FAILURE() << "cannot load the model library: " << error;
      std::abort();
    }
    return l;
  }();
  return library->entry();
}

LoopRun run_loop(const sim::RunSettings& settings) {
  LoopRun run;
  sim::Simulation simulation(entry(), settings);
  sim::Trace trace(simulation.plan().sample_count());
  try {
    simulation.set_up();
    simulation.run(&trace);
  } catch (const sim::Error& e) {
    run.error = e.what();
  }
  simulation.terminate();
  run.rows = trace.rows();
  return run;
}

ProgramRun run_program(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_argv(argv, cwd);
}

ProgramRun run_program_limited(const std::vector<std::string>& args, long max_file_bytes,
                               const std::string& stdout_file, const std::string& stdin_file) {
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::run_argv_limited(argv, max_file_bytes, stdout_file, stdin_file);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace simtest
