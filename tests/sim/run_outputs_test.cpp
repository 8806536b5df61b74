// A run's outputs as one set: standard output checked in every command, one
// run at a time in an output directory, the temporaries of killed runs
// cleaned up, every stop signal ending a run cleanly, and the outputs that
// would clash refused before the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/files/png_check.h"
#include "tests/sim/sim_support.h"

namespace {

using simtest::Background;
using simtest::ProgramRun;
using simtest::run_program;

// A long run: some seconds unless stopped.
const std::vector<std::string> kLongRun = {"simulate", "--stop-time", "500", "--no-plot"};

size_t csv_rows(const std::string& dir) {
  return simtest::lines_of(simtest::read_file(dir + "/trace.csv")).size() - 1;
}

// Through bash, so that the pipe and the redirection are the shell's own.
ProgramRun shell(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"bash", "-c", script, VARNHOLT_PROGRAM_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return simtest::run_argv(argv);
}

TEST(StandardOutput, AFullDeviceFailsEveryCommandAndAClosedPipeEndsQuietly) {
  simtest::ScratchDir dir;
  {
    std::ofstream in(dir / "inputs.txt");
    for (int i = 0; i < 100000; ++i) in << i * 1e-5 << " 0 0\n";
    std::ofstream(dir / "commands.txt")
        << "break c1 entry\nrun\nwhere\nlocals\ncontinue\ncoverage\n";
  }
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"--version"},
      {"query", "--list"},
      {"query", "--json", "sf_get_check_sum"},
      {"query", "get_eml_resolved_functions_info", "Varnholt", "2"},
      {"eval", "c2", "0.1", "0.2", "0.3", "1", "0", "0"},
      {"eval", "--batch", "c1"},
      {"simulate", "--stop-time", "0.01", "--out", dir / "out"},
      {"simulate", "--help"},
      {"debug", "--stop-time", "0.002", "--commands", dir / "commands.txt"},
      {"debug", "--help"},
  };
  const std::string input = " < " + (dir / "inputs.txt");
  for (const auto& c : commands) {
    std::string shown;
    for (const std::string& a : c) shown += a + " ";
    const ProgramRun full = shell("\"$0\" \"$@\" > /dev/full" + input, c);
    EXPECT_EQ(full.exit_code, 1) << shown << full.err;
    EXPECT_NE(full.err.find(": cannot write standard output: No space left on device"),
              std::string::npos)
        << shown << full.err;
    // The reader goes after one line, whether or not the answer has all gone
    // out by then; SIGPIPE ends the writer, or the write says EPIPE when the
    // signal is ignored: quietly either way.
    for (const char* pipe :
         {"set -o pipefail; \"$0\" \"$@\" | head -1 > /dev/null",
          "set -o pipefail; trap '' PIPE; \"$0\" \"$@\" | head -1 > /dev/null"}) {
      const ProgramRun head = shell(pipe + input, c);
      EXPECT_TRUE(head.exit_code == 0 || head.exit_code == 141)
          << shown << pipe << ": " << head.exit_code;
      EXPECT_EQ(head.err, "") << shown << pipe;
    }
  }
}

TEST(OneRunAtATime, ASecondRunIntoTheDirectoryIsRefusedOrWaits) {
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  std::vector<std::string> first = kLongRun;
  first.insert(first.end(), {"--out", out});
  Background a(first, dir / "a.err");
  ASSERT_TRUE(a.writing(out, "trace.csv"));

  const ProgramRun refused = run_program({"simulate", "--stop-time", "0.01", "--out", out});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("another run is writing into " + out), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--wait"), std::string::npos) << refused.err;

  Background waiting({"simulate", "--stop-time", "0.01", "--no-plot", "--wait", "--out", out},
                     dir / "b.err");
  usleep(300000);
  EXPECT_TRUE(waiting.running()) << "the waiting run did not wait";
  a.signal(SIGINT);
  EXPECT_EQ(a.wait(), 1);
  EXPECT_EQ(waiting.wait(), 0) << simtest::read_file(dir / "b.err");
  // The set is the waiting run's, whole: 11 samples in both files.
  EXPECT_EQ(csv_rows(out), 11u);
  EXPECT_TRUE(simtest::hidden_entries(out).empty());
}

TEST(OneRunAtATime, AKilledRunsTemporariesAreRemovedByTheNextRun) {
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  std::vector<std::string> args = kLongRun;
  args.insert(args.end(), {"--out", out});
  Background killed(args, dir / "err");
  ASSERT_TRUE(killed.writing(out, "trace.csv"));
  ASSERT_TRUE(killed.writing(out, "trace-columns"));
  killed.signal(SIGKILL);
  EXPECT_EQ(killed.wait(), 128 + SIGKILL);
  // The trace's temporary and the scratch file of its columns.
  ASSERT_EQ(simtest::hidden_entries(out).size(), 2u);
  // A temporary whose writer lives is another run's business: kept.
  const std::string alive = out + "/.trace.mat.tmp-" + std::to_string(getpid()) + "-abcdef";
  std::ofstream(alive) << "a live writer's";
  ASSERT_EQ(run_program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", out}).exit_code,
            0);
  EXPECT_EQ(simtest::hidden_entries(out),
            std::vector<std::string>{std::filesystem::path(alive).filename().string()});
}

// Hang-up, terminate, interrupt and quit all end a run the same way: the
// sample finished, every finished sample kept, no temporary left, exit 1.
TEST(StopSignals, EachEndsTheRunCleanly) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    simtest::ScratchDir dir;
    const std::string out = dir / "out";
    std::vector<std::string> args = kLongRun;
    args.insert(args.end(), {"--out", out, "--save-state", dir / "state.mat"});
    Background run(args, dir / "err");
    // Samples have been written out (a buffer's worth), so that some are kept.
    ASSERT_TRUE(run.writing(out, "trace.csv", 4096)) << strsignal(sig);
    run.signal(sig);
    EXPECT_EQ(run.wait(), 1) << strsignal(sig);
    const std::string err = simtest::read_file(dir / "err");
    EXPECT_NE(err.find("interrupted at t = "), std::string::npos) << strsignal(sig) << ": " << err;
    EXPECT_NE(err.find("no state saved"), std::string::npos) << err;
    bool complete = false;
    const std::vector<std::string> lines =
        simtest::lines_of(simtest::read_file(out + "/trace.csv"), &complete);
    EXPECT_TRUE(complete && lines.size() > 1) << strsignal(sig);
    EXPECT_NE(err.find("the " + std::to_string(lines.size() - 1) + " samples finished before that"),
              std::string::npos)
        << err;
    EXPECT_TRUE(simtest::hidden_entries(out).empty()) << strsignal(sig);
    EXPECT_FALSE(simtest::exists(dir / "state.mat"));
  }
}

// A key typed at the terminal signals the run's whole process group. gnuplot,
// started with the run, is not in it: the run stops as after any interrupt,
// and its plot of the finished samples is drawn whole with the other files.
TEST(StopSignals, AnInterruptAtTheTerminalStillGivesThePlot) {
  ASSERT_TRUE(simtest::on_path("gnuplot"))
      << "gnuplot is not installed (scripts/install-deps.sh installs it)";
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  Background run({"simulate", "--stop-time", "500", "--out", out}, dir / "err", true);
  ASSERT_TRUE(run.writing(out, "trace.csv", 64 * 1024));  // some hundreds of samples
  run.signal_group(SIGINT);
  EXPECT_EQ(run.wait(), 1);
  const std::string err = simtest::read_file(dir / "err");
  EXPECT_NE(err.find("interrupted at t = "), std::string::npos) << err;
  EXPECT_NE(err.find(out + "/plot.png"), std::string::npos) << err;
  const std::string png = simtest::read_file(out + "/plot.png");
  std::string why;
  EXPECT_TRUE(sim::check_png(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why))
      << why;
  EXPECT_TRUE(simtest::hidden_entries(out).empty());
}

// A run started with a stop signal ignored, as nohup starts it with SIGHUP:
// the hang-up is the user's to ignore, the run goes on to its stop time; the
// other stop signals still end it.
TEST(StopSignals, OneIgnoredWhenTheRunStartsStaysIgnored) {
  for (const bool terminate_too : {false, true}) {
    simtest::ScratchDir dir;
    const std::string out = dir / "out";
    // A run of a second or so, long enough to be signalled while it writes.
    std::vector<std::string> args = {"simulate", "--stop-time", "100", "--no-plot"};
    args.insert(args.end(), {"--out", out});
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &previous);  // inherited by the run, as from nohup
    Background run(args, dir / "err");
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(run.writing(out, "trace.csv", 4096));
    run.signal(SIGHUP);
    if (terminate_too) run.signal(SIGTERM);
    const int status = run.wait();
    const std::string err = simtest::read_file(dir / "err");
    if (terminate_too) {
      EXPECT_EQ(status, 1) << err;
      EXPECT_NE(err.find("interrupted at t = "), std::string::npos) << err;
    } else {
      EXPECT_EQ(status, 0) << err;
      EXPECT_EQ(csv_rows(out), 100001u) << err;
    }
  }
}

TEST(RunFiles, OutputsThatWouldClashAreRefusedBeforeTheRun) {
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  ASSERT_EQ(
      run_program({"simulate", "--stop-time", "0.002", "--out", out, "--save-state", dir / "s.mat"})
          .exit_code,
      0);
  std::filesystem::create_directory_symlink(out, dir / "link");
  std::filesystem::create_symlink(out + "/trace.csv", dir / "points-at-the-trace");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  std::ofstream(dir / "a-file") << "x";
  std::filesystem::create_directories(dir / "odd/trace.mat");
  const std::string csv = simtest::read_file(out + "/trace.csv"),
                    mat = simtest::read_file(out + "/trace.mat");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--save-state", out + "/trace.mat"},
       "--save-state: " + out + "/trace.mat is the run's own output " + out + "/trace.mat"},
      {{"--save-state", out + "/trace.csv"}, "is the run's own output " + out + "/trace.csv"},
      {{"--save-state", out + "/plot.png"}, "is the run's own output " + out + "/plot.png"},
      {{"--save-state", dir / "link/trace.mat"}, "is the run's own output " + out + "/trace.mat"},
      {{"--save-state", out + "/../out/trace.csv"},
       "is the run's own output " + out + "/trace.csv"},
      {{"--save-state", dir / "points-at-the-trace"},
       "is the run's own output " + out + "/trace.csv"},
      {{"--resume", out + "/trace.mat"}, "--resume: " + out + "/trace.mat is the run's own output"},
      {{"--out", dir / "a-file"}, "--out: " + (dir / "a-file") + " is a file, not a directory"},
      {{"--out", dir / "dangling"},
       "--out: " + (dir / "dangling") + " is a symbolic link to '" + (dir / "nowhere") +
           "', which does not exist"},
      {{"--out", dir / "odd"},
       "--out: " + (dir / "odd/trace.mat") + " is not a regular file (a directory)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"simulate", "--stop-time", "0.01", "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = run_program(args);
    EXPECT_EQ(run.exit_code, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(simtest::read_file(out + "/trace.csv"), csv);
  EXPECT_EQ(simtest::read_file(out + "/trace.mat"), mat);
  EXPECT_FALSE(simtest::exists(dir / "nowhere"));
}

// Saving at a stop time between two grid times: the resumed run steps on a
// grid of its own, and the run says so when it saves.
TEST(RunFiles, AStateSavedOffTheStepGridSaysThatResumingWillDiffer) {
  simtest::ScratchDir dir;
  const struct {
    const char* stop;
    bool off_grid;
  } cases[] = {{"0.0105", true}, {"0.01", false}};
  for (const auto& c : cases) {
    const ProgramRun run = run_program({"simulate", "--stop-time", c.stop, "--no-plot", "--out",
                                        dir / "out", "--save-state", dir / "s.mat"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(
        run.out.find("is not on the grid of step 0.001 s: a run resumed from this state starts a "
                     "grid of its own") != std::string::npos,
        c.off_grid)
        << c.stop << "\n"
        << run.out;
  }
}

}  // namespace
