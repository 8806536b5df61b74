// One instantiate-run-free cycle of the FMU, as a program of its own: run
// under valgrind, the other process a saved state is restored in, and the
// importer cross-built for Windows whose rows and states are compared with
// the Linux importer's (tests/windows).
//
//   fmu_cycle cs|me STEPS [--fmi 2|3] [--save FILE] [--restore FILE] [--fmu FILE]
//   fmu_cycle states CYCLES
//   fmu_cycle parallel STEPS [--fmu FILE]
//
// Runs STEPS communication steps of 0.01 s (co-simulation: fmi2DoStep;
// model exchange: the importer's RK4 at 1e-3 s), printing the outputs at every
// communication point as CSV (17 digits, which read back to the same bits).
// --fmi 3 drives the 3.0 FMU through the 3.0 importer. --save writes the
// serialized state at the end; --restore starts a fresh instance from a saved
// state instead of initializing it; --fmu drives another FMU than the build's
// (an archive, or a folder it is unpacked in). `states` makes CYCLES
// instances, the two interfaces in turn, each of which hands out FMU states
// (taken and deserialized) that are never freed before the instance is.
// `parallel` runs two co-simulation instances at once in two threads, each
// of which must be given a copy of its own, and prints the first's rows once
// both runs are the same. Exit code 0 when every call gave fmi2OK.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"
#include "tests/fmu3/fmu3_test_support.h"
#include "tests/fmu3/importer3.h"

namespace {

constexpr double kCommunicationStep = 0.01;
constexpr long kInternalSteps = 10;  // of 1e-3 s per communication step

std::string row_text(const std::vector<double>& row) {
  std::string line;
  char number[32];
  for (size_t i = 0; i < row.size(); ++i) {
    std::snprintf(number, sizeof number, i ? ",%.17g" : "%.17g", row[i]);
    line += number;
  }
  return line + "\n";
}

void print_row(const std::vector<double>& row) { std::fputs(row_text(row).c_str(), stdout); }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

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
    if (fmu.api().fmi2GetFMUstate(fmu.c(), &before) != fmi2OK) return failed(fmu, "fmi2GetFMUstate");
    if (fmu.start() != fmi2OK) return failed(fmu, "initialization");
    const std::string bytes = fmu.serialized_state();
    if (fmu.api().fmi2GetFMUstate(fmu.c(), &running) != fmi2OK ||
        fmu.api().fmi2DeSerializeFMUstate(fmu.c(), bytes.data(), bytes.size(), &deserialized) != fmi2OK)
      return failed(fmu, "taking states");
    if (!fmu.log().empty()) return failed(fmu, "a quiet cycle (the log is not empty)");
  }
  return 0;
}

// The same run through the 3.0 FMU.
int cycle3(bool cs, long steps, const std::string& save, const std::string& restore) {
  using fmutest3::Instance;
  Instance fmu(cs ? fmutest3::Interface::kCoSimulation : fmutest3::Interface::kModelExchange);
  auto failed3 = [&](const char* what) {
    std::fprintf(stderr, "fmu_cycle: %s failed\n%s", what, fmu.log_text().c_str());
    return 1;
  };
  if (!fmu.c()) return failed3("fmi3Instantiate");
  if (!restore.empty()) {
    if (fmu.restore(file_bytes(restore)) != fmi3OK) return failed3("restoring the state");
  } else {
    if (fmu.start() != fmi3OK) return failed3("initialization");
    if (!cs && fmutest3::enter_continuous_time(&fmu) != fmi3OK) return failed3("event mode");
  }
  const double t = fmutest3::trace_row(&fmu)[0];
  const long first = std::lround(t / 1e-3);
  std::optional<fmutest3::MeRk4> rk4;
  if (!cs) rk4.emplace(&fmu);
  print_row(cs ? fmutest3::trace_row(&fmu) : rk4->row());
  for (long k = 0; k < steps; ++k) {
    const long n = first + k * kInternalSteps;
    if (cs) {
      fmi3Boolean event = false, terminate = false, early = false;
      double last = 0;
      if (fmu.api().fmi3DoStep(fmu.c(), n * 1e-3, kCommunicationStep, true, &event, &terminate, &early, &last) !=
          fmi3OK)
        return failed3("fmi3DoStep");
      print_row(fmutest3::trace_row(&fmu));
    } else {
      for (long i = 1; i <= kInternalSteps; ++i)
        if (rk4->step(1e-3, (n + i) * 1e-3) != fmi3OK) return failed3("an RK4 step");
      print_row(rk4->row());
    }
  }
  if (!save.empty() && !write_bytes(save, fmu.serialized_state())) return failed3("saving the state");
  if (fmu.api().fmi3Terminate(fmu.c()) != fmi3OK) return failed3("fmi3Terminate");
  return fmu.log().empty() ? 0 : failed3("a quiet run (the log is not empty)");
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
    runs[k].fmu = std::make_unique<fmutest::Instance>(fmi2CoSimulation, "parallel" + std::to_string(k),
                                                      nullptr, true);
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
        if (fmu.api().fmi2DoStep(fmu.c(), k * kCommunicationStep, kCommunicationStep, fmi2True) != fmi2OK) return;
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
  if (argc == 3 && std::strcmp(argv[1], "states") == 0) return states_left_to_their_instances(std::atol(argv[2]));
  const bool known = argc >= 3 && (std::strcmp(argv[1], "cs") == 0 || std::strcmp(argv[1], "me") == 0 ||
                                   std::strcmp(argv[1], "parallel") == 0);
  if (!known) {
    std::fprintf(stderr,
                 "usage: fmu_cycle cs|me STEPS [--fmi 2|3] [--save FILE] [--restore FILE] [--fmu FILE]\n"
                 "       fmu_cycle states CYCLES\n"
                 "       fmu_cycle parallel STEPS [--fmu FILE]\n");
    return 2;
  }
  const bool cs = std::strcmp(argv[1], "me") != 0;
  const long steps = std::atol(argv[2]);
  std::string save, restore;
  bool fmi3 = false;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--save") == 0) save = argv[i + 1];
    if (std::strcmp(argv[i], "--restore") == 0) restore = argv[i + 1];
    if (std::strcmp(argv[i], "--fmi") == 0) fmi3 = std::strcmp(argv[i + 1], "3") == 0;
    if (std::strcmp(argv[i], "--fmu") == 0) {
      fmutest::use_fmu(argv[i + 1]);
      fmutest3::use_fmu(argv[i + 1]);
    }
  }
  if (std::strcmp(argv[1], "parallel") == 0) return parallel(steps);
  if (fmi3) return cycle3(cs, steps, save, restore);

  fmutest::Instance fmu(cs ? fmi2CoSimulation : fmi2ModelExchange, "cycle");
  if (!fmu.c()) return failed(fmu, "fmi2Instantiate");
  if (!restore.empty()) {
    if (fmu.restore(file_bytes(restore)) != fmi2OK) return failed(fmu, "restoring the state");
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
  print_row(cs ? fmutest::trace_row(&fmu) : rk4->row());
  for (long k = 0; k < steps; ++k) {
    const long n = first + k * kInternalSteps;
    if (cs) {
      if (fmu.api().fmi2DoStep(fmu.c(), n * 1e-3, kCommunicationStep, fmi2True) != fmi2OK)
        return failed(fmu, "fmi2DoStep");
      print_row(fmutest::trace_row(&fmu));
    } else {
      for (long i = 1; i <= kInternalSteps; ++i)
        if (rk4->step(1e-3, (n + i) * 1e-3) != fmi2OK) return failed(fmu, "an RK4 step");
      print_row(rk4->row());
    }
  }
  if (!save.empty() && !write_bytes(save, fmu.serialized_state())) return failed(fmu, "saving the state");
  if (fmu.api().fmi2Terminate(fmu.c()) != fmi2OK) return failed(fmu, "fmi2Terminate");
  return fmu.log().empty() ? 0 : failed(fmu, "a quiet run (the log is not empty)");
}
