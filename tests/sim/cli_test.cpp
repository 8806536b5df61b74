// The varnholt program's command line: usage errors refused before anything
// runs, help, and a block error stopping the run with complete output only.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cli/simulate_options.h"
#include "tests/sim/sim_support.h"

namespace {

using simtest::run_program;

TEST(SimulateOptions, BadValuesAreRefusedBeforeAnythingRuns) {
  const std::vector<std::vector<std::string>> cases = {
      {"--step", "0"},
      {"--step", "-1e-3"},
      {"--step", "abc"},
      {"--step", "1e-3x"},
      {"--step", " 1e-3"},
      {"--step", "inf"},
      {"--step", "nan"},
      {"--step", ""},
      {"--step"},
      {"--stop-time", "-1"},
      {"--stop-time", "1e400"},
      {"--gain", "nan"},
      {"--gain", "-inf"},
      {"--solver", "rk45"},
      {"--solver", "RK4"},
      {"--q0", "0,0"},
      {"--q0", "0,0,0,0"},
      {"--q0", "0,,0"},
      {"--q0", "inf,0,0"},
      {"--q0", "0;0;0"},
      {"--frobnicate"},
      {"positional"},
      {"--no-plot=yes"},
      {"--out", ""},
      {"--save-state", ""},
      {"--save-state", "some/dir/"},
      {"--q0", "0,0,0", "--resume", "state.mat"},
      {"--step", "1e-9", "--stop-time", "100"},  // 1e11 steps
  };
  for (const auto& args : cases) {
    simtest::ScratchDir dir;
    std::vector<std::string> full = args;
    full.insert(full.begin(), "simulate");
    full.push_back("--out");
    full.push_back(dir / "out");
    // The --out given last must not mask the case's own --out "".
    if (args.size() == 2 && args[0] == "--out") full.resize(full.size() - 2);
    const simtest::ProgramRun run = run_program(full, dir.path());
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(run.exit_code, 2) << shown << "\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << shown;
    EXPECT_FALSE(simtest::exists(dir / "out")) << shown << ": an output directory was made";
    EXPECT_FALSE(simtest::exists(dir / "out.csv"));
  }
}

TEST(SimulateOptions, AcceptedForms) {
  SimulateOptions o;
  std::string error;
  ASSERT_TRUE(
      parse_simulate_options({"--step=0.002", "--stop-time", "1", "--solver=euler", "--gain", "5",
                              "--q0", "0.1,-0.2,NaN", "--out=x", "--no-plot"},
                             &o, &error))
      << error;
  EXPECT_EQ(*o.step, 0.002);
  EXPECT_EQ(*o.stop_time, 1.0);
  EXPECT_EQ(*o.solver, sim::Solver::kEuler);
  EXPECT_EQ(*o.gain, 5.0);
  EXPECT_EQ((*o.q0)[1], -0.2);
  EXPECT_TRUE(std::isnan((*o.q0)[2]));
  EXPECT_EQ(o.out_dir, "x");
  EXPECT_FALSE(o.plot);
}

TEST(Program, HelpVersionAndUnknownCommands) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* shows;  // in stdout for 0, in stderr otherwise
  };
  const Case cases[] = {
      {{"--help"}, 0, "simulate"},
      {{"--version"}, 0, "varnholt"},
      {{"simulate", "--help"}, 0, "--stop-time"},
      {{}, 2, "usage"},
      {{"simulat"}, 2, "unknown command"},
  };
  for (const Case& c : cases) {
    const simtest::ProgramRun run = run_program(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_NE((c.exit_code == 0 ? run.out : run.err).find(c.shows), std::string::npos)
        << run.out << run.err;
  }
}

// Every line of a partial trace is whole: the header, then rows of 14 numbers.
void expect_complete_rows(const std::string& csv, size_t rows) {
  bool complete = false;
  const std::vector<std::string> lines = simtest::lines_of(csv, &complete);
  EXPECT_TRUE(complete) << "the trace ends inside a line";
  ASSERT_EQ(lines.size(), rows + 1);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 13) << lines[i];
    const char* p = lines[i].c_str();
    for (int field = 0; field < 14; ++field) {
      char* end;
      std::strtod(p, &end);
      ASSERT_NE(end, p) << lines[i];
      p = *end == ',' ? end + 1 : end;
    }
    EXPECT_EQ(*p, '\0');
  }
}

TEST(Program, ANaNJointAngleStopsTheRunWithTheBlocksError) {
  simtest::ScratchDir dir;
  const simtest::ProgramRun run = run_program(
      {"simulate", "--q0", "nan,0,0", "--out", dir / "out", "--save-state", dir / "s.mat"});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_NE(run.err.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Varnholt/Resolved rate"), std::string::npos) << run.err;
  // The very first sample failed: the trace holds its header only, and says so.
  expect_complete_rows(simtest::read_file(dir / "out/trace.csv"), 0);
  EXPECT_NE(run.err.find("no sample was finished before that"), std::string::npos) << run.err;
  EXPECT_FALSE(simtest::exists(dir / "s.mat")) << "a state was saved for a failed run";
}

TEST(Program, AnErrorMidRunKeepsEveryFinishedSample) {
  // With a gain of 1e306 the desired velocity, and so the joint rates,
  // overflow: within some dozens of steps a joint angle is infinite and the
  // resolved-rate block refuses the Jacobian it gives. (Smaller gains beyond
  // the stability limit only make the angles wander: sine and cosine stay
  // bounded.)
  simtest::ScratchDir dir;
  const simtest::ProgramRun run =
      run_program({"simulate", "--gain", "1e306", "--out", dir / "out", "--no-plot"});
  ASSERT_EQ(run.exit_code, 3) << run.err;
  EXPECT_NE(run.err.find("Coder:MATLAB:svd_matrixWithNaNInf"), std::string::npos) << run.err;
  const std::string csv = simtest::read_file(dir / "out/trace.csv");
  const size_t rows = simtest::lines_of(csv).size() - 1;
  EXPECT_GT(rows, 0u);
  EXPECT_LT(rows, 1000u);
  expect_complete_rows(csv, rows);
  EXPECT_NE(run.err.find("the " + std::to_string(rows) + " samples"), std::string::npos) << run.err;
}

TEST(Program, WithoutGnuplotTheRunSucceedsAndSaysSo) {
  simtest::ScratchDir dir;
  const simtest::ProgramRun run =
      simtest::run_argv({"/usr/bin/env", "PATH=" + dir.path(), VARNHOLT_PROGRAM_PATH, "simulate",
                         "--stop-time", "0.01", "--out", dir / "out"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("gnuplot is not installed"), std::string::npos) << run.out;
  EXPECT_TRUE(simtest::exists(dir / "out/trace.csv"));
  EXPECT_FALSE(simtest::exists(dir / "out/plot.png"));
}

TEST(Program, TheDefaultRunWritesEveryOutputAndReportsTheTracking) {
  simtest::ScratchDir dir;
  const simtest::ProgramRun run = run_program({"simulate", "--out", dir / "out"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* shown : {"locked on", "worst error after lock-on", "steady tracking", "final"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
  bool complete = false;
  EXPECT_EQ(simtest::lines_of(simtest::read_file(dir / "out/trace.csv"), &complete).size(), 6286u);
  EXPECT_TRUE(complete);
  EXPECT_TRUE(simtest::exists(dir / "out/trace.mat"));
  if (simtest::on_path("gnuplot")) {
    EXPECT_TRUE(simtest::exists(dir / "out/plot.png"));
  }
  // Only the outputs (the trace, the MAT file, the view, the plot): no
  // temporary file is left.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir / "out")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, simtest::on_path("gnuplot") ? 4 : 3);
}

// The output directory tells of the last run only: a run that draws no plot
// (it stopped at its first sample, or was told not to) removes the plot an
// earlier run left there, and says so.
TEST(Program, ARunWithoutAPlotLeavesNoOlderPlotBehind) {
  if (!simtest::on_path("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  const std::vector<std::vector<std::string>> without_plot = {{"--q0", "nan,0,0"}, {"--no-plot"}};
  for (const auto& args : without_plot) {
    ASSERT_EQ(run_program({"simulate", "--stop-time", "0.01", "--out", out}).exit_code, 0);
    ASSERT_TRUE(simtest::exists(out + "/plot.png"));
    std::vector<std::string> full{"simulate", "--stop-time", "0.01", "--out", out};
    full.insert(full.end(), args.begin(), args.end());
    const simtest::ProgramRun run = run_program(full);
    EXPECT_FALSE(simtest::exists(out + "/plot.png")) << args[0];
    EXPECT_NE((run.out + run.err).find("the older " + out + "/plot.png was removed"),
              std::string::npos)
        << args[0] << ":\n"
        << run.out << run.err;
  }
}

// Euler at the default step levels off near 7e-4 and never locks on: the
// report still gives the worst error once the start-up transient is over
// (ten time constants 1/K from the start), the largest of the trace's rows.
TEST(Program, ARunThatNeverLocksOnReportsItsWorstErrorAfterTheStartUp) {
  simtest::ScratchDir dir;
  const simtest::ProgramRun run = run_program(
      {"simulate", "--solver", "euler", "--stop-time", "2", "--out", dir / "out", "--no-plot"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("did not lock on"), std::string::npos) << run.out;
  double worst = 0, worst_t = 0;
  const std::vector<std::string> lines =
      simtest::lines_of(simtest::read_file(dir / "out/trace.csv"));
  for (size_t i = 1; i < lines.size(); ++i) {
    const double t = std::strtod(lines[i].c_str(), nullptr);
    const double e = std::strtod(lines[i].c_str() + lines[i].rfind(',') + 1, nullptr);
    if (t >= 10.0 / 20.0 && e > worst) {
      worst = e;
      worst_t = t;
    }
  }
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "after the start-up transient (from t = 0.5 s, 10 time constants 1/K): "
                "worst error %.3g (at t = %.4g s)",
                worst, worst_t);
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out << "expected: " << expected;
}

}  // namespace

namespace {

TEST(Program, AnInterruptStopsTheRunAndKeepsWhatItFinished) {
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  // A run of some seconds; the interrupt is sent once its trace is being
  // written, and whenever it lands the run stops at a sample boundary.
  const std::string err_path = dir / "stderr";
  simtest::Background run({"simulate", "--stop-time", "500", "--out", out}, err_path);
  ASSERT_TRUE(run.writing(out, "trace.csv")) << "the run ended before it was interrupted";
  run.signal(SIGINT);
  const int code = run.wait();
  ASSERT_LT(code, 128) << "killed by the signal instead of stopping";
  EXPECT_EQ(code, 1);
  const std::string err = simtest::read_file(err_path);
  EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
  const std::string csv = simtest::read_file(out + "/trace.csv");
  expect_complete_rows(csv, simtest::lines_of(csv).size() - 1);
  for (auto& e : std::filesystem::directory_iterator(out))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

}  // namespace
