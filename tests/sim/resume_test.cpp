// Saving the simulation state and resuming from it: a run split at any step
// and resumed gives the run made in one go, bit for bit; a state file that is
// damaged or from another model version is refused and touches nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/files/mat_file.h"
#include "sim/files/state_file.h"
#include "tests/sim/sim_support.h"

namespace {

using simtest::ProgramRun;
using simtest::run_program;

// Row i of the result is the sample after i steps, because the header is dropped. Rows stay text,
// so comparing two of them compares the printed digits with no tolerance. An empty trace.csv gives
// an empty vector, which the callers' size checks then catch.
std::vector<std::string> csv_rows(const std::string& dir) {
  std::vector<std::string> lines = simtest::lines_of(simtest::read_file(dir + "/trace.csv"));
  if (!lines.empty()) lines.erase(lines.begin());  // the header
  return lines;
}

// Takes its arguments by value so that it can put the subcommand in front and --no-plot at the
// end; no run in these tests depends on gnuplot.
ProgramRun simulate(std::vector<std::string> args) {
  args.insert(args.begin(), "simulate");
  args.push_back("--no-plot");
  return run_program(args);
}

TEST(Resume, ASplitRunEqualsTheRunInOneGoBitForBit) {
  simtest::ScratchDir dir;
  const std::string stop = "0.3";  // 300 steps of 1e-3
  ProgramRun whole = simulate({"--stop-time", stop, "--out", dir / "whole"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const std::vector<std::string> all = csv_rows(dir / "whole");
  // 300 steps give 301 rows, since the sample at t = 0 is a row too.
  ASSERT_EQ(all.size(), 301u);

  // Split at the first sample, after one step, in the lock-on transient, and
  // one step before the end.
  const struct {
    // The same instant twice: `at` is the text given to --stop-time, `step` the index of its row
    // in the whole run. With a step of 1e-3, "0.137" is row 137.
    const char* at;
    size_t step;
  } splits[] = {{"0", 0}, {"0.001", 1}, {"0.137", 137}, {"0.299", 299}};
  for (const auto& split : splits) {
    const std::string name = std::to_string(split.step);
    const std::string state = dir / ("state-" + name + ".mat");
    ProgramRun first =
        simulate({"--stop-time", split.at, "--out", dir / ("a" + name), "--save-state", state});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // --stop-time is a point on the simulation's own clock, not a further duration: the run
    // resumed at 0.137 goes on to 0.3, as the whole run did. No step or solver is given, so both
    // come from the state.
    ProgramRun second =
        simulate({"--resume", state, "--stop-time", stop, "--out", dir / ("b" + name)});
    ASSERT_EQ(second.exit_code, 0) << second.err;

    const std::vector<std::string> a = csv_rows(dir / ("a" + name));
    const std::vector<std::string> b = csv_rows(dir / ("b" + name));
    // Both parts hold the split sample. For the split at 137, the first has rows 0 to 137 (138
    // rows) and the second rows 137 to 300 (164 rows), together one more than the 301 of the whole
    // run.
    ASSERT_EQ(a.size(), split.step + 1) << name;
    ASSERT_EQ(b.size(), all.size() - split.step) << name;
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], all[i]) << "split " << name << " row " << i;
    // The resumed trace starts again at the split sample.
    for (size_t i = 0; i < b.size(); ++i)
      ASSERT_EQ(b[i], all[split.step + i]) << "split " << name << " row " << split.step + i;
  }
}

TEST(Resume, TheStateFileHoldsEveryBlockAndTheIntegrator) {
  simtest::ScratchDir dir;
  const std::string state = dir / "s.mat";
  ASSERT_EQ(simulate({"--stop-time", "0.05", "--out", dir / "o", "--save-state", state}).exit_code,
            0);
  // Loading takes the identity of the model in this process, and a file saved under another
  // identity is refused, so the checks below run only on a matching state.
  sim::SavedState saved = sim::load_state(state, sim::query_model_identity(simtest::entry()));
  EXPECT_EQ(saved.solver, sim::Solver::kRk4);
  EXPECT_EQ(saved.step, 1e-3);
  EXPECT_EQ(saved.gain, 20.0);
  EXPECT_EQ(saved.integrator.step_index, 50);
  // Compared exactly with the product of index and step. A time summed up from fifty additions of
  // 1e-3 could differ in its last bits.
  EXPECT_EQ(saved.integrator.time, 50 * 1e-3);
  EXPECT_EQ(saved.block_states.size(), 3u);
  // q is the last row's joint angles, exactly.
  const std::vector<std::string> rows = csv_rows(dir / "o");
  // The first strtod reads the time and leaves `end` on the comma; the second starts one character
  // later, at the first joint angle. The equality is exact, so it also needs the CSV to print
  // enough digits to give the same double back.
  char* end;
  const char* p = rows.back().c_str();
  std::strtod(p, &end);
  EXPECT_EQ(std::strtod(end + 1, &end), saved.integrator.q[0]);
}

TEST(Resume, OptionsThatContradictTheStateAreUsageErrors) {
  simtest::ScratchDir dir;
  const std::string state = dir / "s.mat";
  ASSERT_EQ(simulate({"--stop-time", "0.1", "--out", dir / "o", "--save-state", state}).exit_code,
            0);
  // Each row contradicts one saved setting. The stop time of 0.05 does so by lying before the 0.1
  // at which the state was saved.
  const std::vector<std::vector<std::string>> cases = {
      {"--step", "2e-3"}, {"--solver", "euler"}, {"--gain", "10"}, {"--stop-time", "0.05"}};
  for (const auto& c : cases) {
    std::vector<std::string> args{"--resume", state, "--out", dir / "r"};
    args.insert(args.end(), c.begin(), c.end());
    ProgramRun run = simulate(args);
    EXPECT_EQ(run.exit_code, 2) << c[0] << ": " << run.err;
    // All the cases share this folder, so a refusal must come before the output folder is made;
    // the accepted run after the loop is the first to create it.
    EXPECT_FALSE(simtest::exists(dir / "r")) << c[0];
  }
  // Options equal to the state's are fine.
  EXPECT_EQ(simulate({"--resume", state, "--out", dir / "r", "--step", "0.001", "--solver", "rk4",
                      "--stop-time", "0.2"})
                .exit_code,
            0);
}

// A state that cannot be saved is refused before the run, not found out after
// it with the run's work lost.
TEST(Resume, AStateFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
  simtest::ScratchDir dir;
  std::ofstream(dir / "a-file") << "x";
  std::filesystem::create_directory(dir / "a-dir");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir / "missing/s.mat",
       "--save-state: the directory " + (dir / "missing") + " does not exist"},
      {dir / "a-file/s.mat", "--save-state: " + (dir / "a-file") + " is not a directory"},
      {dir / "a-dir", "--save-state: " + (dir / "a-dir") + " is not a regular file (a directory)"},
  };
  for (const auto& c : cases) {
    ProgramRun run =
        simulate({"--stop-time", "0.01", "--out", dir / "out", "--save-state", c.path});
    EXPECT_EQ(run.exit_code, 2) << c.path << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(simtest::exists(dir / "out")) << c.path << ": the run went ahead";
  }
}

// A state saved past the default stop time (one revolution) is resumed only
// with a later stop time; the refusal says which option to give.
TEST(Resume, ResumingPastTheDefaultStopTimeAsksForAStopTime) {
  simtest::ScratchDir dir;
  const std::string state = dir / "s.mat";
  // One revolution is 2π, about 6.283, so 6.5 lies past it. The coarse step of 0.1 gets there in
  // 65 steps.
  ASSERT_EQ(
      simulate({"--step", "0.1", "--stop-time", "6.5", "--out", dir / "o", "--save-state", state})
          .exit_code,
      0);
  ProgramRun run = simulate({"--resume", state, "--out", dir / "r"});
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_NE(run.err.find("the state file continues from t = 6.5: give a --stop-time after it"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(simtest::exists(dir / "r"));
  EXPECT_EQ(simulate({"--resume", state, "--out", dir / "r", "--stop-time", "6.7"}).exit_code, 0);
}

// Rewrites `path` with one change to its bytes.
void patch(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = simtest::read_file(path);
  // Only the first occurrence is changed. The callers pass a `to` as long as `from`, which keeps
  // the sizes and offsets inside the MAT file valid. A failed assertion here leaves this function
  // only, not the calling test, but the test is still marked as failed.
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The eight bytes of the double as they lie in memory, so patch() finds a value only where the
// file stores it uncompressed and in this machine's byte order.
std::string bytes_of(double v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

TEST(Resume, DamagedOrForeignStateFilesAreRefusedAndTouchNothing) {
  simtest::ScratchDir dir;
  const std::string good = dir / "good.mat";
  ASSERT_EQ(simulate({"--stop-time", "0.1", "--out", dir / "o", "--save-state", good}).exit_code,
            0);
  const std::string bytes = simtest::read_file(good);

  // A state saved by another version of the model: the same run, saved as if
  // the resolved-rate chart had another checksum.
  const std::string foreign = dir / "foreign.mat";
  {
    sim::ModelIdentity other = sim::query_model_identity(simtest::entry());
    other.charts[1][0] += 1;
    sim::RunSettings s;
    s.stop_time = 0.01;
    sim::Simulation simulation(simtest::entry(), s);
    simulation.set_up();
    // Ten steps of 1e-3 up to 0.01, and the first sample: 11 rows.
    sim::Trace trace(11);
    simulation.run(&trace);
    sim::save_state(foreign, &simulation, other);
  }

  // `make` puts the state file of the case at the path it is given, or leaves the path empty for
  // the missing file; `message` is a part of the expected error.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, "cannot be read: No such file or directory"},
      {"not a MAT file", [](const std::string& p) { std::ofstream(p) << "t,q1\n0,0\n"; },
       "not a readable MAT file"},
      {"truncated",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
       },
       "state file"},
      {"a value changed (the step)",
       [&](const std::string& p) {
         // The temporary stream is closed at the end of this statement, so patch() then reads a
         // complete file.
         std::ofstream(p, std::ios::binary) << bytes;
         patch(p, bytes_of(1e-3), bytes_of(2e-3));
       },
       "digest"},
      {"another format",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary) << bytes;
         patch(p, "simulation state 1", "simulation state 9");
       },
       "another format"},
      {"another model version",
       [&](const std::string& p) { std::filesystem::copy_file(foreign, p); }, "another version"},
      {"a trace MAT file",
       [&](const std::string& p) { std::filesystem::copy_file(dir / "o/trace.mat", p); },
       "not a Varnholt simulation state"},
  };
  for (const Case& c : cases) {
    simtest::ScratchDir case_dir;
    const std::string state = case_dir / "state.mat";
    c.make(state);
    const std::string before = simtest::exists(state) ? simtest::read_file(state) : "";
    // The state is also the file to save to, so a run that went ahead in spite of the refusal
    // would show up as an overwritten state.
    ProgramRun run =
        simulate({"--resume", state, "--out", case_dir / "out", "--save-state", state});
    // A state file that is refused exits with 1, unlike the options that contradict a good state,
    // which exit with 2.
    EXPECT_EQ(run.exit_code, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_FALSE(simtest::exists(case_dir / "out")) << c.name;
    if (!before.empty()) {
      EXPECT_EQ(simtest::read_file(state), before) << c.name << ": overwritten";
    }
  }
  ProgramRun run = simulate({"--resume", dir.path(), "--out", dir / "out"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("cannot be read: Is a directory"), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(Resume, SavingAndRestoringInProcessLeavesNoArrayAlive) {
  simtest::ScratchDir dir;
  // Taken before anything is made, so that the check at the end counts only what this test leaves
  // behind.
  const long before = host::live_arrays();
  {
    const sim::ModelIdentity identity = sim::query_model_identity(simtest::entry());
    sim::RunSettings s;
    s.stop_time = 0.01;
    {
      // The first simulation is never terminated explicitly: the end of this scope has to release
      // what it holds before the second one is made.
      sim::Simulation simulation(simtest::entry(), s);
      simulation.set_up();
      sim::Trace trace(simulation.plan().sample_count());
      simulation.run(&trace);
      sim::save_state(dir / "s.mat", &simulation, identity);
    }
    const sim::SavedState saved = sim::load_state(dir / "s.mat", identity);
    sim::Simulation resumed(simtest::entry(), sim::resume_settings(saved, 0.02));
    resumed.set_up();
    // The blocks are restored after set_up() and before run(), so that the run starts from the
    // saved states and not from those of the set-up.
    sim::restore_blocks(&resumed, saved);
    sim::Trace trace(resumed.plan().sample_count());
    resumed.run(&trace);
    // From step 10 to step 20, both ends included.
    EXPECT_EQ(trace.rows().size(), 11u);
    EXPECT_EQ(resumed.terminate(), "");
  }
  EXPECT_EQ(host::live_arrays(), before);
  EXPECT_EQ(host::lock_count(), 0) << "a terminated simulation left the library locked";
}

}  // namespace
