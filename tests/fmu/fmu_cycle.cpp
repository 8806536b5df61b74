// One instantiate-run-free cycle of the FMU, as a program of its own: run
// under valgrind, the other process a saved state is restored in, and the
// importer cross-built for Windows and ARM64 whose rows and states are
// compared with the Linux importer's (tests/same_results).
//
//   fmu_cycle cs|me STEPS [--save FILE] [--restore FILE] [--fmu FILE]
//   fmu_cycle states CYCLES
//   fmu_cycle parallel STEPS [--fmu FILE]
//
// Runs STEPS communication steps of 0.01 s (co-simulation: fmi2DoStep;
// model exchange: the importer's RK4 at 1e-3 s), printing the outputs at every
// communication point as CSV (17 digits). --save writes the serialized state
// at the end; --restore starts a fresh instance from a saved state instead of
// initializing it; --fmu drives another FMU than the build's (an archive, or
// a folder it is unpacked in). `states` makes CYCLES instances, the two
// interfaces in turn, each of which hands out FMU states (taken and
// deserialized) that are never freed before the instance is. `parallel` runs
// two co-simulation instances at once in two threads, each of which must be
// given a copy of its own, and prints the first's rows once both runs are the
// same. Exit code 0 when every call gave fmi2OK.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/fmu/cycle_rows.h"
#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"

namespace {

constexpr double kCommunicationStep = 0.01;
constexpr long kInternalSteps = 10;  // of 1e-3 s per communication step

int failed(const fmutest::Instance& fmu, const char* what) {
  std::fprintf(stderr, "fmu_cycle: %s failed\n%s", what, fmu.log_text().c_str());
  return 1;
}

// Instances freed with their states still held: freeing the instance frees
// them (valgrind finds a leak otherwise).
int states_left_to_their_instances(long cycles) {
  for (long k = 0; k < cycles; ++k) {
    fmutest::Instance fmu(k % 2 == 0 ? fmi2CoSimulation : fmi2ModelExchange, "cycle");
    if (!fmu.c()) return failed(fmu, "fmi2Instantiate");
    fmi2FMUstate before = nullptr, running = nullptr, deserialized = nullptr;
    if (fmu.api().fmi2GetFMUstate(fmu.c(), &before) != fmi2OK)
      return failed(fmu, "fmi2GetFMUstate");
    if (fmu.start() != fmi2OK) return failed(fmu, "initialization");
    const std::string bytes = fmu.serialized_state();
    if (fmu.api().fmi2GetFMUstate(fmu.c(), &running) != fmi2OK ||
        fmu.api().fmi2DeSerializeFMUstate(fmu.c(), bytes.data(), bytes.size(), &deserialized) !=
            fmi2OK)
      return failed(fmu, "taking states");
    if (!fmu.log().empty()) return failed(fmu, "a quiet cycle (the log is not empty)");
  }
  return 0;
}

std::string row_text(const fmutest::Row& row) {
  std::string line;
  char number[32];
  for (size_t i = 0; i < row.size(); ++i) {
    std::snprintf(number, sizeof number, i ? ",%.17g" : "%.17g", row[i]);
    line += number;
  }
  return line + "\n";
}

// Two co-simulation instances alive together, run in two threads at once:
// each must say it has a copy of the FMU's libraries to itself, and their
// rows must be the same (the run alone).
int parallel(long steps) {
  struct Run {
    std::unique_ptr<fmutest::Instance> fmu;
    std::string rows;
    bool ok = false;
  };
  Run runs[2];
  for (int k = 0; k < 2; ++k) {
    runs[k].fmu = std::make_unique<fmutest::Instance>(
        fmi2CoSimulation, "parallel" + std::to_string(k), nullptr, true);
    if (!runs[k].fmu->c()) return failed(*runs[k].fmu, "fmi2Instantiate");
    if (runs[k].fmu->log_text().find("to itself") == std::string::npos)
      return failed(*runs[k].fmu, "a copy to itself");
  }
  std::vector<std::thread> threads;
  for (Run& run : runs)
    threads.emplace_back([&run, steps] {
      fmutest::Instance& fmu = *run.fmu;
      if (fmu.start() != fmi2OK) return;
      run.rows = row_text(fmutest::trace_row(&fmu));
      for (long k = 0; k < steps; ++k) {
        if (fmu.api().fmi2DoStep(fmu.c(), k * kCommunicationStep, kCommunicationStep, fmi2True) !=
            fmi2OK)
          return;
        run.rows += row_text(fmutest::trace_row(&fmu));
      }
      run.ok = true;
    });
  for (std::thread& t : threads) t.join();
  for (Run& run : runs)
    if (!run.ok) return failed(*run.fmu, "a parallel run");
  if (runs[0].rows != runs[1].rows) {
    std::fprintf(stderr, "fmu_cycle: the two instances' runs differ\n");
    return 1;
  }
  std::fputs(runs[0].rows.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "states") == 0)
    return states_left_to_their_instances(std::atol(argv[2]));
  if (argc >= 3 && std::strcmp(argv[1], "parallel") == 0) {
    if (argc == 5 && std::strcmp(argv[3], "--fmu") == 0) fmutest::use_fmu(argv[4]);
    return parallel(std::atol(argv[2]));
  }
  fmutest::CycleArguments args;
  if (!fmutest::parse_cycle_arguments(argc, argv, &args)) {
    std::fprintf(stderr,
                 "usage: fmu_cycle cs|me STEPS [--save FILE] [--restore FILE] [--fmu FILE]\n"
                 "       fmu_cycle states CYCLES\n"
                 "       fmu_cycle parallel STEPS [--fmu FILE]\n");
    return 2;
  }
  const bool cs = args.co_simulation;
  if (!args.fmu.empty()) fmutest::use_fmu(args.fmu);

  fmutest::Instance fmu(cs ? fmi2CoSimulation : fmi2ModelExchange, "cycle");
  if (!fmu.c()) return failed(fmu, "fmi2Instantiate");
  if (!args.restore.empty()) {
    if (fmu.restore(fmutest::file_text(args.restore)) != fmi2OK)
      return failed(fmu, "restoring the state");
  } else {
    if (fmu.start() != fmi2OK) return failed(fmu, "initialization");
    if (!cs && fmutest::enter_continuous_time(&fmu) != fmi2OK) return failed(fmu, "event mode");
  }
  const fmi2ValueReference time_ref = fmutest::loaded_fmu().description.vr("time");
  double t = 0;
  if (fmu.api().fmi2GetReal(fmu.c(), &time_ref, 1, &t) != fmi2OK) return failed(fmu, "fmi2GetReal");
  // The communication points on the 1e-3 grid, counted from where the run is.
  const long first = std::lround(t / 1e-3);
  std::optional<fmutest::MeRk4> rk4;
  if (!cs) rk4.emplace(&fmu, t);
  fmutest::print_csv_row(cs ? fmutest::trace_row(&fmu) : rk4->row());
  for (long k = 0; k < args.steps; ++k) {
    const long n = first + k * kInternalSteps;
    if (cs) {
      if (fmu.api().fmi2DoStep(fmu.c(), n * 1e-3, kCommunicationStep, fmi2True) != fmi2OK)
        return failed(fmu, "fmi2DoStep");
      fmutest::print_csv_row(fmutest::trace_row(&fmu));
    } else {
      for (long i = 1; i <= kInternalSteps; ++i)
        if (rk4->step(1e-3, (n + i) * 1e-3) != fmi2OK) return failed(fmu, "an RK4 step");
      fmutest::print_csv_row(rk4->row());
    }
  }
  if (!args.save.empty()) {
    std::ofstream out(args.save, std::ios::binary);
    out << fmu.serialized_state();
    if (!out) return failed(fmu, "saving the state");
  }
  if (fmu.api().fmi2Terminate(fmu.c()) != fmi2OK) return failed(fmu, "fmi2Terminate");
  return fmu.log().empty() ? 0 : failed(fmu, "a quiet run (the log is not empty)");
}
