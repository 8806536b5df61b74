// The MAT-file library is loaded at run time: where it cannot be (missing,
// damaged, or without its functions), every command that needs it says which
// library and why, and loses nothing: the earlier run's files stay as they
// were, no temporary is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/sim/sim_support.h"

namespace {

using simtest::ProgramRun;

// The program run with `library_dir` searched first for libraries.
ProgramRun run_with_libraries(const std::string& library_dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"env", "LD_LIBRARY_PATH=" + library_dir, VARNHOLT_PROGRAM_PATH});
  return simtest::run_argv(args);
}

struct BrokenLibrary {
  const char* name;
  const char* reason;  // what the message says after the library's name
};

TEST(MatLibrary, OneThatCannotBeLoadedFailsTheCommandsThatNeedItAndLosesNothing) {
  const std::string library = VARNHOLT_MATIO_SONAME;
  const BrokenLibrary broken[] = {
      {"an empty file", "cannot be loaded: "},
      {"a library without its functions", "cannot be loaded: it has no function Mat_LogInitFunc"},
  };
  for (const BrokenLibrary& b : broken) {
    SCOPED_TRACE(b.name);
    simtest::ScratchDir dir;
    const std::string libs = dir / "libs", out = dir / "out", state = dir / "state.mat";
    ASSERT_EQ(simtest::run_program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", out,
                                    "--save-state", state})
                  .exit_code,
              0);
    std::filesystem::create_directory(libs);
    if (std::string(b.name) == "an empty file") {
      std::ofstream(libs + "/" + library).close();
    } else {
      std::filesystem::copy_file(VARNHOLT_MATIO_STAND_IN, libs + "/" + library);
    }
    const std::string csv = simtest::read_file(out + "/trace.csv"),
                      mat = simtest::read_file(out + "/trace.mat"),
                      saved = simtest::read_file(state);
    const std::string unloadable = "the MAT-file library " + library + " " + b.reason;

    const struct {
      std::vector<std::string> args;
      std::string message;
    } commands[] = {
        {{"simulate", "--no-plot", "--out", out, "--save-state", state},
         "cannot write " + state + ": " + unloadable},
        {{"simulate", "--no-plot", "--out", out, "--resume", state},
         "state file " + state + ": " + unloadable},
        {{"query", "--mat", dir / "ans.mat", "sf_get_check_sum"},
         "cannot write " + (dir / "ans.mat") + ": " + unloadable},
    };
    for (const auto& c : commands) {
      const ProgramRun run = run_with_libraries(libs, c.args);
      EXPECT_EQ(run.exit_code, 1) << c.args[0] << ": " << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << ": " << run.err;
      EXPECT_EQ(simtest::read_file(out + "/trace.csv"), csv) << c.args[0];
      EXPECT_EQ(simtest::read_file(out + "/trace.mat"), mat) << c.args[0];
      EXPECT_EQ(simtest::read_file(state), saved) << c.args[0];
      EXPECT_FALSE(simtest::exists(dir / "ans.mat"));
      EXPECT_TRUE(simtest::hidden_entries(out).empty()) << c.args[0];
      EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty()) << c.args[0];
    }
    // What needs no MAT-file library runs as before: trace.mat is written
    // without it.
    EXPECT_EQ(run_with_libraries(libs, {"query", "sf_get_check_sum"}).exit_code, 0);
    EXPECT_EQ(run_with_libraries(
                  libs, {"simulate", "--no-plot", "--stop-time", "0.01", "--out", dir / "new"})
                  .exit_code,
              0);
    EXPECT_TRUE(simtest::exists(dir / "new/trace.mat"));
  }
}

}  // namespace
