// Where the default run's time goes: `varnholt simulate` as a whole process,
// with and without the plot (wall time and the child's peak resident memory),
// the bare start of a process of the program, and each phase of the run on
// its own: setting the blocks up, the RK4 loop, the CSV trace (formatting
// alone, and written and committed), the MAT file and the plot (whole, and
// what is left of it once gnuplot has started with the run). The phases
// that write take the samples of one default run, made once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/sim/model_entry.h"
#include "sim/engine/simulation.h"
#include "sim/files/plot.h"
#include "sim/files/trace.h"
#include "sim/files/trace_mat.h"

extern char** environ;

namespace {

// A scratch directory of the benchmark, removed at exit.
const std::string& scratch_dir() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "varnholt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("varnholt bench: cannot make a scratch directory");
      std::exit(1);
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return pattern;
  }();
  return dir;
}

// Every sample of one default run, as the sinks receive them.
class Samples : public sim::SampleSink {
 public:
  void record(const sim::LoopSignals& s) override { all.push_back(s); }
  std::vector<sim::LoopSignals> all;
};

const std::vector<sim::LoopSignals>& default_run_samples() {
  static const std::vector<sim::LoopSignals> samples = [] {
    sim::Simulation simulation(bench::model_entry(), sim::RunSettings{});
    Samples sink;
    simulation.set_up();
    simulation.run(&sink);
    simulation.terminate();
    return sink.all;
  }();
  return samples;
}

const std::vector<sim::TraceRow>& default_run_rows() {
  static const std::vector<sim::TraceRow> rows = [] {
    std::vector<sim::TraceRow> r;
    for (const sim::LoopSignals& s : default_run_samples()) r.push_back(sim::row_of(s));
    return r;
  }();
  return rows;
}

// Runs the program with `args` and waits for it: its exit status, and its peak
// resident memory in KiB. Standard output and error go to /dev/null.
int run_program(const std::vector<std::string>& args, long* peak_rss_kib) {
  std::vector<char*> argv;
  std::vector<std::string> owned = args;
  owned.insert(owned.begin(), VARNHOLT_PROGRAM_PATH);
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  *peak_rss_kib = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void whole_process(benchmark::State& state, const std::vector<std::string>& args) {
  long peak = 0, peak_max = 0;
  for (auto _ : state) {
    if (run_program(args, &peak) != 0) {
      state.SkipWithError("varnholt did not succeed");
      return;
    }
    peak_max = std::max(peak_max, peak);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_max) / 1024.0;
}

// A long run, 10^7 Euler samples with every output (some 4 GB of files): its
// memory does not grow with its length. Its peak is set beside its target.
void BM_LongRunMemory(benchmark::State& state) {
  whole_process(state, {"simulate", "--stop-time", "1e4", "--solver", "euler", "--out",
                        scratch_dir() + "/long"});
  std::error_code ec;
  std::filesystem::remove_all(scratch_dir() + "/long", ec);
}
BENCHMARK(BM_LongRunMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The default run as a user starts it: load, run, CSV, MAT, plot.
void BM_WholeRunWithPlot(benchmark::State& state) {
  whole_process(state, {"simulate", "--out", scratch_dir() + "/whole"});
}
BENCHMARK(BM_WholeRunWithPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeRunNoPlot(benchmark::State& state) {
  whole_process(state, {"simulate", "--out", scratch_dir() + "/whole", "--no-plot"});
}
BENCHMARK(BM_WholeRunNoPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every process of the program pays before it runs anything: exec and
// the dynamic linking of its libraries (libmatio and libzip are loaded only
// by the commands that need them).
void BM_ProcessStart(benchmark::State& state) { whole_process(state, {"--help"}); }
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three blocks set up and terminated, with no step between.
void BM_PhaseSetUp(benchmark::State& state) {
  for (auto _ : state) {
    sim::Simulation simulation(bench::model_entry(), sim::RunSettings{});
    simulation.set_up();
    simulation.terminate();
  }
}
BENCHMARK(BM_PhaseSetUp)->Unit(benchmark::kMillisecond);

// The formatting of the CSV lines alone.
void BM_PhaseCsvFormat(benchmark::State& state) {
  const std::vector<sim::TraceRow>& rows = default_run_rows();
  char line[sim::kCsvLineMax];
  for (auto _ : state) {
    long bytes = 0;
    for (const sim::TraceRow& r : rows) bytes += sim::format_csv_line(r, line);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PhaseCsvFormat)->Unit(benchmark::kMillisecond);

// The CSV trace as the run writes it: header, every line, commit.
void BM_PhaseCsvTrace(benchmark::State& state) {
  const std::vector<sim::LoopSignals>& samples = default_run_samples();
  const std::string path = scratch_dir() + "/trace.csv";
  for (auto _ : state) {
    sim::CsvTraceWriter csv(path);
    for (const sim::LoopSignals& s : samples) csv.record(s);
    csv.commit();
  }
}
BENCHMARK(BM_PhaseCsvTrace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PhaseMatFile(benchmark::State& state) {
  const std::vector<sim::TraceRow>& rows = default_run_rows();
  const std::string path = scratch_dir() + "/trace.mat";
  for (auto _ : state) sim::write_trace_mat(path, rows);
}
BENCHMARK(BM_PhaseMatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// gnuplot from its start to its exit, the data written and the PNG committed.
void BM_PhasePlot(benchmark::State& state) {
  const std::vector<sim::TraceRow>& rows = default_run_rows();
  const std::string path = scratch_dir() + "/plot.png";
  for (auto _ : state) {
    if (sim::write_plot(path, rows) != sim::PlotOutcome::kWritten) {
      state.SkipWithError("no plot (is gnuplot installed?)");
      return;
    }
  }
}
BENCHMARK(BM_PhasePlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// What is left of the plot when gnuplot was started with the run (as simulate
// does): the points handed over, drawn, the PNG checked.
void BM_PhasePlotAfterItsStart(benchmark::State& state) {
  const std::vector<sim::TraceRow>& rows = default_run_rows();
  const std::string path = scratch_dir() + "/plot.png";
  for (auto _ : state) {
    state.PauseTiming();
    auto job = std::make_unique<sim::PlotJob>(path);
    ::usleep(100000);  // the run, while gnuplot starts
    state.ResumeTiming();
    job->draw(rows);
    sim::PlotOutcome outcome;
    const std::unique_ptr<sim::AtomicFile> png = job->finish(&outcome);
    if (outcome != sim::PlotOutcome::kWritten) {
      state.SkipWithError("no plot (is gnuplot installed?)");
      return;
    }
  }
}
BENCHMARK(BM_PhasePlotAfterItsStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
