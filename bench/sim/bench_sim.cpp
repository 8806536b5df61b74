// How fast the simulator runs the model: the default tracking loop with RK4 in
// simulated seconds per wall second, and the cost of one outputs call of each
// chart through mexFunction.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "bench/sim/model_entry.h"
#include "sim/engine/block.h"
#include "sim/engine/simulation.h"
#include "sim/files/trace.h"

namespace {

class Discard : public sim::SampleSink {
 public:
  void record(const sim::LoopSignals& s) override { benchmark::DoNotOptimize(s.error); }
};

void run_default(benchmark::State& state, sim::Solver solver) {
  sim::RunSettings settings;
  settings.solver = solver;
  for (auto _ : state) {
    sim::Simulation simulation(bench::model_entry(), settings);
    Discard sink;
    simulation.set_up();
    simulation.run(&sink);
    simulation.terminate();
  }
  state.counters["sim_s_per_wall_s"] =
      benchmark::Counter(settings.stop_time, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DefaultModelRk4(benchmark::State& state) { run_default(state, sim::Solver::kRk4); }
void BM_DefaultModelEuler(benchmark::State& state) { run_default(state, sim::Solver::kEuler); }
BENCHMARK(BM_DefaultModelRk4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultModelEuler)->Unit(benchmark::kMillisecond);

// One outputs call (method 104, major time step) of a set-up block.
void BM_OutputsCall(benchmark::State& state) {
  const int chart = static_cast<int>(state.range(0));
  sim::Block block(bench::model_entry(), chart, "Varnholt/Bench");
  block.set_up();
  // A pose away from singularities, with a desired velocity for chart 2,
  // moved a little on each call as a run moves it: the host keeps the sin and
  // cos of the arguments it saw last, which a pose held still would find there
  // on every call.
  const double inputs[6] = {0.1, 0.2, 0.3, 0.4, -0.5, 0.6};
  double* u = block.input(0);
  const int width = chart == 1 ? 3 : chart == 2 ? 6 : 1;
  for (int i = 0; i < width; ++i) u[i] = inputs[i];
  double t = 0;
  for (auto _ : state) {
    for (int i = 0; i < width; ++i) u[i] += 1e-6;
    block.outputs(t, true);
    t += 1e-3;
    benchmark::DoNotOptimize(block.output(1));
  }
  block.terminate();
  state.SetLabel(chart == 1 ? "forward kinematics" : chart == 2 ? "resolved rate" : "reference");
}
BENCHMARK(BM_OutputsCall)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(
      argc, argv, {},
      {{"BM_WholeRunWithPlot/real_time", 0.10, "the default `varnholt simulate`, whole process"},
       {"BM_WholeRunNoPlot/real_time", 0.05, "the same with --no-plot"}},
      {{"BM_LongRunMemory/iterations:1/real_time", "peak_rss_MiB", 64, "MiB",
        "a 10^7-sample Euler run with its CSV, MAT file and plot"}});
}
