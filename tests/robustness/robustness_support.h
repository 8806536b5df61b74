// What the robustness tests share: the built model library loaded as the host
// loads it, the default simulation driven through the simulator's engine with
// a save and restore of every block's state on the way, bit-exact trace
// comparison, and a census of the MATLAB calls a run makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"
#include "sim/engine/simulation.h"

namespace robustness {

using Trace = std::vector<sim::LoopSignals>;

// The stop time of the short default simulation the sweep and the soak run:
// long enough for every block to step in major and minor time steps, short
// enough to run it thousands of times.
constexpr double kShortStopTime = 0.02;
// The sample after which the short simulation saves and restores every
// block's state (methods 144 and 145).
constexpr long kSaveAtSample = 5;

// The model library opened once for the whole program (kept loaded).
host::MexFunction model_entry();

// How a run ended: completed, or the first error the library reported.
struct RunReport {
  bool completed = true;
  std::string error;
  Trace trace;
  // Temporaries a MEX call left behind (summed over the calls the test makes
  // itself; the simulator's own calls show up in the live-array count).
  long leaked_temporaries = 0;
};

// The default model from set-up to terminate with the given stop time; the
// state of every block is saved and restored after sample kSaveAtSample.
RunReport run_default_simulation(host::MexFunction entry, double stop_time = kShortStopTime);

// The trace of the default simulation computed by a child process that loads
// the model library afresh (empty when the child failed). Call it before this
// process has loaded the library, so that the child inherits none of its state.
Trace trace_in_fresh_process(double stop_time = kShortStopTime);

// Bit-for-bit equality of two traces (NaN and the sign of zero included);
// on a difference `why` names the first sample and signal that differ.
bool same_bits(const Trace& a, const Trace& b, std::string* why);

// A running digest of samples, for runs too long to keep (FNV-1a over the bits).
class TraceDigest {
 public:
  void add(const sim::LoopSignals& sample);
  uint64_t value() const { return hash_; }
  long samples() const { return samples_; }

 private:
  uint64_t hash_ = 1469598103934665603ull;
  long samples_ = 0;
};

// One MATLAB call as the host saw it: the function and what it was asked
// ("sfprivate get_machine_and_chart_file_number", "sf mxDecode",
// "sf rtw_optimization_info reusable_outputs").
struct MatlabCall {
  std::string site;
};

// Runs `body` with every MATLAB call recorded, in order, and the host's
// functions put back afterwards.
std::vector<MatlabCall> census(const std::function<void()>& body);

// The process's resident memory in bytes (/proc/self/statm).
long resident_bytes();

}  // namespace robustness
