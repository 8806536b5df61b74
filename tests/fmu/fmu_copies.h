// Unpacked copies of the FMU, each in a folder of its own with its own
// Varnholt.so loaded (as a tool that unpacks the FMU for every use has them),
// and co-simulation runs of their instances from many threads at once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/fmu/importer.h"

namespace fmutest {

class FmuCopy {
 public:
  explicit FmuCopy(const std::string& fmu = VARNHOLT_FMU_PATH);
  const Api& api() const { return api_; }
  const std::string& error() const { return error_; }  // empty when it loaded whole
  const std::string& dir() const { return unpacked_.dir(); }

 private:
  UnpackedFmu unpacked_;
  FmuLibrary library_;  // never unloaded: instances may outlive the copy's test
  Api api_;
  std::string error_;
};

// One co-simulation run: gain K, 0.01 s communication steps to `stop`.
struct RunPlan {
  double gain = 20;
  double stop = 0.5;
};
struct RunOutcome {
  std::vector<double> outputs;  // every output at every communication point
  std::string log;              // every message, one a line
  bool ok = false;              // every call gave fmi2OK
};
// Where n threads wait until all n have come (a mutex and a condition
// variable, which helgrind follows, where std::barrier's atomics it does not).
class StartLine {
 public:
  explicit StartLine(size_t n) : missing_(n) {}
  void arrive_and_wait();

 private:
  std::mutex lock_;
  std::condition_variable all_here_;
  size_t missing_;
};

// `instantiated`, when given, is arrived at (and waited on) once the instance
// is made, or could not be.
RunOutcome run_co_simulation(const Api& api, const RunPlan& plan, const std::string& name,
                             StartLine* instantiated = nullptr);

// The runs at once, run k through copy k % copies.size() in a thread of its
// own; every instance is made before any steps, so that all live together.
std::vector<RunOutcome> run_in_threads(const std::vector<std::unique_ptr<FmuCopy>>& copies,
                                       const std::vector<RunPlan>& plans);

}  // namespace fmutest
