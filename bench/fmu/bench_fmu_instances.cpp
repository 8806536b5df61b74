// The FMU's instances in parallel: 1, 2, 4 and 8 co-simulation runs at once,
// each in a thread of its own, through one unpacked copy of the FMU (as one
// tool with many instances has it), with a copy of the model library and the
// host per instance and, for comparison, in the shared mode (every instance on
// the process's copy, taking turns). Prints the wall time of each batch and
// its speed-up over running the same runs one after another: n runs at once
// against n times one run alone.
//
//   bench_fmu_instances [STOP]     simulated seconds per run (default 2π)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/fmu/fmu_copies.h"

namespace {

double seconds_of(const std::vector<std::unique_ptr<fmutest::FmuCopy>>& fmu, size_t runs,
                  double stop) {
  const std::vector<fmutest::RunPlan> plans(runs, fmutest::RunPlan{20.0, stop});
  const auto start = std::chrono::steady_clock::now();
  const std::vector<fmutest::RunOutcome> outcomes = fmutest::run_in_threads(fmu, plans);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  for (const fmutest::RunOutcome& run : outcomes)
    if (!run.ok) {
      std::fprintf(stderr, "bench_fmu_instances: a run failed\n%s", run.log.c_str());
      std::exit(1);
    }
  return took.count();
}

// Best of three, so that a busy moment of the machine counts less.
double best_seconds_of(const std::vector<std::unique_ptr<fmutest::FmuCopy>>& fmu, size_t runs,
                       double stop) {
  double best = seconds_of(fmu, runs, stop);
  for (int k = 0; k < 2; ++k) {
    const double s = seconds_of(fmu, runs, stop);
    if (s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const double stop = argc > 1 ? std::strtod(argv[1], nullptr) : 6.283185307179586;
  std::vector<std::unique_ptr<fmutest::FmuCopy>> fmu;
  fmu.push_back(std::make_unique<fmutest::FmuCopy>());
  if (!fmu[0]->error().empty()) {
    std::fprintf(stderr, "bench_fmu_instances: %s\n", fmu[0]->error().c_str());
    return 1;
  }
  std::printf("co-simulation runs of %.4g s (steps of 0.01 s, h = 1e-3), n at once in n threads\n",
              stop);
  std::printf("%-26s %3s %10s %10s\n", "mode", "n", "wall s", "speed-up");
  for (const char* mode : {"namespace", "shared"}) {
    setenv("VARNHOLT_FMU_ISOLATION", mode, 1);
    seconds_of(fmu, 8, stop);  // every copy the batches use, loaded before the timing
    const double one = best_seconds_of(fmu, 1, stop);
    for (size_t n : {1, 2, 4, 8}) {
      const double s = n == 1 ? one : best_seconds_of(fmu, n, stop);
      std::printf("%-26s %3zu %10.3f %10.2f\n", mode, n, s, static_cast<double>(n) * one / s);
    }
  }
  return 0;
}
