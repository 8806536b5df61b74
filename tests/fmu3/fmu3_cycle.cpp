// One instantiate-run-free cycle of the 3.0 FMU, as a program of its own:
// run under valgrind, and the other process a saved state is restored in.
//
//   fmu3_cycle cs|me STEPS [--save FILE] [--restore FILE] [--fmu FILE]
//   fmu3_cycle states CYCLES
//
// Runs STEPS communication steps of 0.01 s (co-simulation: fmi3DoStep; model
// exchange: the importer's RK4 at 1e-3 s), printing the outputs at every
// communication point as CSV (17 digits). --save writes the serialized state
// at the end; --restore starts a fresh instance from a saved state instead of
// initializing it; --fmu drives another FMU than the build's (an archive, or
// a folder it is unpacked in: the importer cross-built for Windows and ARM64
// takes it so, tests/same_results). `states` makes CYCLES instances, the two
// interfaces in turn, each of which hands out FMU states (taken and deserialized) that are
// never freed before the instance is. Exit code 0 when every call gave fmi3OK
// and nothing was logged.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "tests/fmu/cycle_rows.h"
#include "tests/fmu3/fmu3_test_support.h"

namespace {

using fmutest3::Instance;
using fmutest3::Interface;

constexpr double kCommunicationStep = 0.01;
constexpr long kInternalSteps = 10;  // of 1e-3 s per communication step

int failed(const Instance& fmu, const char* what) {
  std::fprintf(stderr, "fmu3_cycle: %s failed\n%s", what, fmu.log_text().c_str());
  return 1;
}

// Instances freed with their states still held: freeing the instance frees
// them (valgrind finds a leak otherwise).
int states_left_to_their_instances(long cycles) {
  for (long k = 0; k < cycles; ++k) {
    Instance fmu(k % 2 == 0 ? Interface::kCoSimulation : Interface::kModelExchange);
    if (!fmu.c()) return failed(fmu, "instantiation");
    fmi3FMUState before = nullptr, running = nullptr, deserialized = nullptr;
    if (fmu.api().fmi3GetFMUState(fmu.c(), &before) != fmi3OK)
      return failed(fmu, "fmi3GetFMUState");
    if (fmu.start() != fmi3OK) return failed(fmu, "initialization");
    const std::string bytes = fmu.serialized_state();
    if (fmu.api().fmi3GetFMUState(fmu.c(), &running) != fmi3OK ||
        fmu.api().fmi3DeserializeFMUState(fmu.c(), reinterpret_cast<const fmi3Byte*>(bytes.data()),
                                          bytes.size(), &deserialized) != fmi3OK)
      return failed(fmu, "taking states");
    if (!fmu.log().empty()) return failed(fmu, "a quiet cycle (the log is not empty)");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "states") == 0)
    return states_left_to_their_instances(std::atol(argv[2]));
  fmutest::CycleArguments args;
  if (!fmutest::parse_cycle_arguments(argc, argv, &args)) {
    std::fprintf(stderr,
                 "usage: fmu3_cycle cs|me STEPS [--save FILE] [--restore FILE] [--fmu FILE]\n"
                 "       fmu3_cycle states CYCLES\n");
    return 2;
  }
  const bool cs = args.co_simulation;
  if (!args.fmu.empty()) fmutest3::use_fmu(args.fmu);

  Instance fmu(cs ? Interface::kCoSimulation : Interface::kModelExchange);
  if (!fmu.c()) return failed(fmu, "instantiation");
  if (!args.restore.empty()) {
    if (fmu.restore(fmutest::file_text(args.restore)) != fmi3OK)
      return failed(fmu, "restoring the state");
  } else {
    if (fmu.start() != fmi3OK) return failed(fmu, "initialization");
    if (!cs && fmutest3::enter_continuous_time(&fmu) != fmi3OK) return failed(fmu, "event mode");
  }
  const double t = fmutest3::trace_row(&fmu)[0];
  // The communication points on the 1e-3 grid, counted from where the run is.
  const long first = std::lround(t / 1e-3);
  std::optional<fmutest3::MeRk4> rk4;
  if (!cs) rk4.emplace(&fmu, t);
  fmutest::print_csv_row(cs ? fmutest3::trace_row(&fmu) : rk4->row());
  for (long k = 0; k < args.steps; ++k) {
    const long n = first + k * kInternalSteps;
    if (cs) {
      fmi3Boolean event = false, terminate = false, early = false;
      double last = 0;
      if (fmu.api().fmi3DoStep(fmu.c(), n * 1e-3, kCommunicationStep, true, &event, &terminate,
                               &early, &last) != fmi3OK)
        return failed(fmu, "fmi3DoStep");
      fmutest::print_csv_row(fmutest3::trace_row(&fmu));
    } else {
      for (long i = 1; i <= kInternalSteps; ++i)
        if (rk4->step(1e-3, (n + i) * 1e-3) != fmi3OK) return failed(fmu, "an RK4 step");
      fmutest::print_csv_row(rk4->row());
    }
  }
  if (!args.save.empty()) {
    std::ofstream out(args.save, std::ios::binary);
    out << fmu.serialized_state();
    if (!out) return failed(fmu, "saving the state");
  }
  if (fmu.api().fmi3Terminate(fmu.c()) != fmi3OK) return failed(fmu, "fmi3Terminate");
  return fmu.log().empty() ? 0 : failed(fmu, "a quiet run (the log is not empty)");
}
