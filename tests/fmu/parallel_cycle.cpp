// Runs through several unpacked copies of the FMU from as many threads at
// once, and each alone, as a program of its own: run under helgrind.
//
//   parallel_cycle COPIES RUNS STOP
//
// Exit code 0 when every run gave fmi2OK and equals its run alone bit for bit.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fmu/fmu_copies.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: parallel_cycle COPIES RUNS STOP\n");
    return 2;
  }
  const size_t copies = std::strtoul(argv[1], nullptr, 10),
               runs = std::strtoul(argv[2], nullptr, 10);
  const double stop = std::strtod(argv[3], nullptr);
  std::vector<std::unique_ptr<fmutest::FmuCopy>> fmus;
  for (size_t k = 0; k < copies; ++k) {
    fmus.push_back(std::make_unique<fmutest::FmuCopy>());
    if (!fmus.back()->error().empty()) {
      std::fprintf(stderr, "parallel_cycle: %s\n", fmus.back()->error().c_str());
      return 1;
    }
  }
  std::vector<fmutest::RunPlan> plans;
  for (size_t k = 0; k < runs; ++k) plans.push_back({10.0 + static_cast<double>(k), stop});
  const std::vector<fmutest::RunOutcome> together = fmutest::run_in_threads(fmus, plans);
  int failures = 0;
  for (size_t k = 0; k < runs; ++k) {
    const fmutest::RunOutcome alone = fmutest::run_co_simulation(fmus[0]->api(), plans[k], "alone");
    const bool same = together[k].ok && alone.ok &&
                      together[k].outputs.size() == alone.outputs.size() &&
                      std::memcmp(together[k].outputs.data(), alone.outputs.data(),
                                  alone.outputs.size() * sizeof(double)) == 0;
    if (!same) {
      std::fprintf(stderr, "parallel_cycle: run %zu differs from its run alone\n%s", k,
                   together[k].log.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
