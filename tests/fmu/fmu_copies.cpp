// Unpacked copies of the FMU and their runs in threads.
#include "tests/fmu/fmu_copies.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace fmutest {

namespace {

constexpr double kCommunicationStep = 0.01;

// env is the log string of the run that made the instance, so concurrent runs append to different
// strings. Messages longer than 4095 characters are cut.
void logger(fmi2ComponentEnvironment env, fmi2String, fmi2Status, fmi2String category,
            fmi2String message, ...) {
  char text[4096];
  va_list args;
  va_start(args, message);
  std::vsnprintf(text, sizeof text, message, args);
  va_end(args);
  *static_cast<std::string*>(env) += std::string(category ? category : "") + ": " + text + "\n";
}

}  // namespace

// The first failure ends the setup and is kept in error_, so api() is complete only if error_ is
// empty.
FmuCopy::FmuCopy(const std::string& fmu) : unpacked_(fmu) {
  loaded_fmu();  // its description (the runs' value references), read before any thread runs
  if (!unpacked_.error().empty()) {
    error_ = unpacked_.error();
    return;
  }
  if (!library_.open(fmu_library_path(unpacked_.dir(), 2, "Varnholt"))) {
    error_ = library_.error();
    return;
  }
  std::vector<std::string> missing;
  FMUTEST_RESOLVE_ALL(FMUTEST2_FUNCTIONS, library_, api_, missing);
  if (!missing.empty()) error_ = "no " + missing.front();
}

// The count must equal the number of threads that arrive, or all of them wait forever. The last
// one brings it to 0 and wakes the rest. Nothing resets it, so it serves one round.
void StartLine::arrive_and_wait() {
  std::unique_lock<std::mutex> hold(lock_);
  if (--missing_ == 0) all_here_.notify_all();
  all_here_.wait(hold, [this] { return missing_ == 0; });
}

RunOutcome run_co_simulation(const Api& api, const RunPlan& plan, const std::string& name,
                             StartLine* instantiated) {
  RunOutcome run;
  const Description& d = loaded_fmu().description;
  const std::string guid = d.root.at("guid");
  // The FMU keeps pointers to callbacks and run.log, so both must outlive the instance; run is
  // returned only after fmi2FreeInstance.
  fmi2CallbackFunctions callbacks{&logger, nullptr, nullptr, nullptr, &run.log};
  fmi2Component c = api.fmi2Instantiate(name.c_str(), fmi2CoSimulation, guid.c_str(), "",
                                        &callbacks, fmi2False, fmi2True);
  // This comes before the null check: a run whose instantiation failed must still arrive, or the
  // others would never start.
  if (instantiated) instantiated->arrive_and_wait();
  if (!c) return run;
  std::vector<fmi2ValueReference> outputs;
  for (const char* column : kTraceColumns) outputs.push_back(d.vr(column));
  std::vector<double> values(outputs.size());
  const fmi2ValueReference gain = d.vr("K");
  auto sample = [&] {
    if (api.fmi2GetReal(c, outputs.data(), outputs.size(), values.data()) != fmi2OK) return false;
    run.outputs.insert(run.outputs.end(), values.begin(), values.end());
    return true;
  };
  bool ok = api.fmi2SetupExperiment(c, fmi2False, 0, 0, fmi2True, plan.stop) == fmi2OK &&
            api.fmi2EnterInitializationMode(c) == fmi2OK &&
            api.fmi2SetReal(c, &gain, 1, &plan.gain) == fmi2OK &&
            api.fmi2ExitInitializationMode(c) == fmi2OK && sample();
  // Each step from the time the FMU is at (the first output).
  const long steps = std::lround(plan.stop / kCommunicationStep);
  // steps is rounded to the nearest whole number: a stop of 2 pi gives 628.3, so 628 steps. sample
  // refreshes values[0], the time the next step starts from.
  for (long k = 0; ok && k < steps; ++k)
    ok = api.fmi2DoStep(c, values[0], kCommunicationStep, fmi2True) == fmi2OK && sample();
  run.ok = ok && api.fmi2Terminate(c) == fmi2OK;
  api.fmi2FreeInstance(c);
  return run;
}

std::vector<RunOutcome> run_in_threads(const std::vector<std::unique_ptr<FmuCopy>>& copies,
                                       const std::vector<RunPlan>& plans) {
  std::vector<RunOutcome> runs(plans.size());
  std::vector<std::thread> threads;
  StartLine instantiated(plans.size());
  for (size_t k = 0; k < plans.size(); ++k)
    threads.emplace_back([&, k] {
      // Each thread writes its own element of runs, which is sized beforehand and never grows.
      // With 2 copies and 5 plans, runs 0, 2 and 4 share copy 0; copies must not be empty.
      runs[k] = run_co_simulation(copies[k % copies.size()]->api(), plans[k],
                                  "run" + std::to_string(k), &instantiated);
    });
  for (std::thread& t : threads) t.join();
  return runs;
}

}  // namespace fmutest
