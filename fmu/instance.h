// One FMU instance: its mode, its parameters and inputs, and the engine that
// runs the tracking loop (sim::Simulation, as in the simulator). For
// co-simulation the instance steps the engine's own RK4; for model exchange
// the importer integrates q and the instance evaluates the loop at whatever
// time and joint angles it is given.
//
// Methods throw Refusal for a call the instance refuses (its state is kept)
// and sim::Error for a failure of the blocks (the instance is then in error).
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "fmu/fmi2_api.h"
#include "fmu/variables.h"
#include "host/runtime/host_session.h"
#include "sim/engine/simulation.h"

namespace fmu {

enum class Mode : unsigned {
  kInstantiated,
  kInitialization,
  kStepComplete,    // co-simulation after initialization
  kEventMode,       // model exchange
  kContinuousTime,  // model exchange
  kTerminated,
  kError,
};
const char* mode_name(Mode mode);

// A call refused with its reason; the instance is as it was.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Experiment {
  bool tolerance_defined = false;
  double tolerance = 0;
  double start = kDefaultStartTime;
  bool stop_defined = false;
  double stop = 0;
};

struct Snapshot;

// Refuses a non-empty list of value references of a type the FMU has no
// variables of ("Integer", "String").
void refuse_values_of_absent_type(const fmi2ValueReference vr[], size_t n, const char* type);

// The engine's settings for these parameters and this experiment.
sim::RunSettings run_settings(fmi2Type type, const std::array<double, kVariableCount>& reals,
                              const Experiment& experiment);

// The state and derivative arrays of model exchange (and their nominals):
// refuses another length than 3 and a null array, saying which.
constexpr const char* kStatesWhat = "continuous states (q[1..3])";
constexpr const char* kDerivativesWhat = "state derivatives (der(q[1..3]) = qd[1..3])";
void require_state_array(const void* values, size_t n, const char* what);

class Instance {
 public:
  // Loads the model library from the FMU's binaries and checks `guid`
  // against it; throws Refusal.
  Instance(std::string name, fmi2Type type, const std::string& library_path,
           const std::string& guid);
  ~Instance();

  const std::string& name() const { return name_; }
  fmi2Type type() const { return type_; }
  Mode mode() const { return mode_; }
  void fail() { mode_ = Mode::kError; }
  const std::string& guid() const { return guid_; }

  void setup_experiment(const Experiment& experiment);
  void enter_initialization();
  void exit_initialization();
  void terminate();
  void reset();

  void get_real(const fmi2ValueReference vr[], size_t n, fmi2Real value[]);
  void set_real(const fmi2ValueReference vr[], size_t n, const fmi2Real value[]);
  void get_boolean(const fmi2ValueReference vr[], size_t n, fmi2Boolean value[]);
  void set_boolean(const fmi2ValueReference vr[], size_t n, const fmi2Boolean value[]);

  // Co-simulation: integrates to exactly current_time + step, in whole RK4
  // steps of h and, when that end is off the grid, a shortened last one.
  void do_step(double current_time, double step);
  double time() const;

  // Model exchange.
  void set_time(double t);
  void set_states(const fmi2Real x[], size_t n);
  void get_states(fmi2Real x[], size_t n) const;
  void get_derivatives(fmi2Real dx[], size_t n);
  void enter_event_mode() { mode_ = Mode::kEventMode; }
  void enter_continuous_time_mode() { mode_ = Mode::kContinuousTime; }

  // State.
  Snapshot snapshot();
  // Builds the engine of `snapshot` first and replaces the instance's only
  // when that worked.
  void restore(const Snapshot& snapshot);

 private:
  sim::RunSettings settings() const;
  // How far apart two times near `t` may be and still be one communication point.
  double time_tolerance(double t) const;
  void require_values(const fmi2ValueReference vr[], size_t n, const void* values) const;
  const Variable& variable(fmi2ValueReference ref, Type type) const;
  // A fixed parameter is set before initialization ends (throws Refusal).
  void require_settable(const Variable& parameter) const;
  // Sets the blocks up for the current parameters (a fresh engine).
  void build();
  void drop_engine();
  // Brings the loop's signals up to the current time, states and inputs.
  void evaluate();

  std::string name_;
  fmi2Type type_;
  std::string guid_;
  host::ModelLibrary library_;
  Mode mode_ = Mode::kInstantiated;
  Experiment experiment_;

  std::array<double, kVariableCount> reals_{};  // by value reference
  bool use_target_ = false;
  sim::ExternalReference reference_;

  // Keeps the last sample a co-simulation run gives.
  class LastSample : public sim::SampleSink {
   public:
    explicit LastSample(sim::LoopSignals* to) : to_(to) {}
    void record(const sim::LoopSignals& sample) override { *to_ = sample; }

   private:
    sim::LoopSignals* to_;
  };

  std::unique_ptr<sim::Simulation> engine_;
  sim::LoopSignals signals_;
  LastSample last_sample_{&signals_};
  bool signals_current_ = false;
  // Model exchange: the time and joint angles the importer set.
  double me_time_ = 0;
  sim::Vec3 me_q_{};
};

}  // namespace fmu
