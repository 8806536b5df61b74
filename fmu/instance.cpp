// An FMU instance over the simulator's engine.
#include "fmu/instance.h"

#include <charconv>
#include <cmath>

#include "fmu/guid.h"
#include "fmu/state_bytes.h"
#include "sim/engine/error.h"
#include "sim/engine/model_identity.h"
#include "sim/engine/saved_state.h"
#include "sim/engine/setting_checks.h"

namespace fmu {

namespace {

// The importer's communication point is the FMU's time to this relative
// tolerance (importers sum their steps), and a step that ends this close to a
// grid time of h ends on it, as the simulator's does: steps of 0.01 at
// h = 0.001 are ten internal steps each, although 0.01 is not 10·0.001.
constexpr double kTimeTolerance = 1e-9;

struct ModeName {
  Mode mode;
  const char* name;
};
// Each reads after "the instance is".
constexpr ModeName kModeNames[] = {
    {Mode::kInstantiated, "instantiated"},
    {Mode::kInitialization, "in initialization mode"},
    {Mode::kStepComplete, "initialized for co-simulation (step complete)"},
    {Mode::kEventMode, "in event mode"},
    {Mode::kContinuousTime, "in continuous-time mode"},
    {Mode::kTerminated, "terminated"},
    {Mode::kError, "in error (stopped by a failure)"},
};

// The output vectors of the loop, by their first value reference.
struct OutputVector {
  unsigned first;
  sim::Vec3 sim::LoopSignals::*member;
};
constexpr OutputVector kOutputVectors[] = {
    {vr::kQ, &sim::LoopSignals::q},
    {vr::kQd, &sim::LoopSignals::qdot},
    {vr::kP, &sim::LoopSignals::p},
    {vr::kPRef, &sim::LoopSignals::p_ref},
};

double output_value(const sim::LoopSignals& s, unsigned ref) {
  if (ref == vr::kError) return s.error;
  for (const OutputVector& o : kOutputVectors)
    if (ref >= o.first && ref < o.first + 3) return (s.*o.member)[ref - o.first];
  return 0;
}

// The shortest text that reads back to the same double: 0.0105, not
// 0.010500000000000001.
std::string number(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// The value checks of the parameters; empty when `value` is acceptable.
// q0 and the inputs take any number: a NaN angle is the blocks' to refuse.
std::string parameter_problem(unsigned ref, double value) {
  std::string why;
  if (ref == vr::kStep && !sim::check_step("h", value, &why)) return why;
  if (ref == vr::kStep && !std::isfinite(value)) return "h must be finite, not " + number(value);
  if (ref == vr::kGain && !std::isfinite(value))
    return "K must be a finite number, not " + number(value);
  return {};
}

bool runs_blocks(Mode mode) {
  return mode == Mode::kStepComplete || mode == Mode::kEventMode || mode == Mode::kContinuousTime;
}

bool mode_fits(fmi2Type type, Mode mode) {
  if (mode == Mode::kStepComplete) return type == fmi2CoSimulation;
  if (mode == Mode::kEventMode || mode == Mode::kContinuousTime) return type == fmi2ModelExchange;
  return true;
}

// Where co-simulation without a stop time ends: the engine's longest run.
double cap_end(double start, double h) {
  return start + static_cast<double>(sim::kMaxSteps - 1) * h;
}

std::array<double, kVariableCount> start_values() {
  std::array<double, kVariableCount> r{};
  for (size_t i = 0; i < kVariableCount; ++i) r[i] = kVariables[i].start;
  return r;
}

}  // namespace

void refuse_values_of_absent_type(const fmi2ValueReference vr[], size_t n, const char* type) {
  if (n == 0) return;
  throw Refusal(std::string("the FMU has no ") + type + " variables (value reference " +
                (vr ? std::to_string(vr[0]) : std::string("array null")) + ")");
}

const char* mode_name(Mode mode) {
  for (const ModeName& m : kModeNames)
    if (m.mode == mode) return m.name;
  return "?";
}

Instance::Instance(std::string name, fmi2Type type, const std::string& library_path,
                   const std::string& guid)
    : name_(std::move(name)), type_(type), reals_(start_values()) {
  std::string problem;
  if (!library_.open(library_path, &problem))
    throw Refusal("cannot load the model library " + library_path + ": " + problem);
  try {
    guid_ = fmu_guid(sim::query_model_identity(library_.entry()));
  } catch (const sim::Error& e) {
    throw Refusal(e.what());
  }
  if (guid != guid_)
    throw Refusal("the GUID " + guid + " is not this FMU's (" + guid_ +
                  "): the description and the binaries are of different builds");
}

Instance::~Instance() { drop_engine(); }

sim::RunSettings Instance::settings() const { return run_settings(type_, reals_, experiment_); }

sim::RunSettings run_settings(fmi2Type type, const std::array<double, kVariableCount>& reals,
                              const Experiment& experiment) {
  sim::RunSettings s;
  s.solver = sim::Solver::kRk4;
  s.step = reals[vr::kStep];
  s.gain = reals[vr::kGain];
  for (int i = 0; i < 3; ++i) s.q0[i] = reals[vr::kQ0 + i];
  s.grid_origin = experiment.start;
  s.first_step = 0;
  // Model exchange only evaluates the loop (the importer integrates): its
  // engine plans no steps, so no stop time is too far for it. Co-simulation
  // without a stop time may go as far as the engine's longest run.
  if (type == fmi2ModelExchange) s.stop_time = experiment.start;
  else s.stop_time = experiment.stop_defined ? experiment.stop : cap_end(experiment.start, s.step);
  return s;
}

void Instance::setup_experiment(const Experiment& e) {
  if (!std::isfinite(e.start))
    throw Refusal("the start time " + number(e.start) + " is not finite");
  if (e.stop_defined && !(e.stop >= e.start))
    throw Refusal("the stop time " + number(e.stop) + " is before the start time " +
                  number(e.start));
  experiment_ = e;
}

void Instance::enter_initialization() { mode_ = Mode::kInitialization; }

void Instance::exit_initialization() {
  if (!engine_) build();
  me_time_ = experiment_.start;
  for (int i = 0; i < 3; ++i) me_q_[i] = reals_[vr::kQ0 + i];
  signals_current_ = false;
  mode_ = type_ == fmi2CoSimulation ? Mode::kStepComplete : Mode::kEventMode;
}

void Instance::build() {
  std::unique_ptr<sim::Simulation> engine;
  try {
    engine = std::make_unique<sim::Simulation>(library_.entry(), settings());
  } catch (const sim::Error& e) {
    if (type_ == fmi2CoSimulation && experiment_.stop_defined)
      throw Refusal("co-simulation cannot run from t = " + number(experiment_.start) +
                    " to the stop time " + number(experiment_.stop) +
                    " at h = " + number(reals_[vr::kStep]) + ": " + e.what());
    throw Refusal(std::string("the parameters cannot be run: ") + e.what());
  }
  if (use_target_) engine->loop().follow(&reference_);
  engine->set_up();
  engine_ = std::move(engine);
  me_time_ = experiment_.start;
  for (int i = 0; i < 3; ++i) me_q_[i] = reals_[vr::kQ0 + i];
  signals_current_ = false;
}

void Instance::drop_engine() {
  engine_.reset();  // terminates the blocks
  signals_current_ = false;
}

void Instance::terminate() {
  const std::string error = engine_ ? engine_->terminate() : std::string();
  mode_ = Mode::kTerminated;
  if (!error.empty()) throw sim::Error(sim::Error::kSimulation, error);
}

void Instance::reset() {
  drop_engine();
  mode_ = Mode::kInstantiated;
  experiment_ = Experiment();
  reals_ = start_values();
  use_target_ = false;
  signals_ = sim::LoopSignals();
  me_time_ = 0;
  me_q_ = {};
}

void Instance::evaluate() {
  if (signals_current_) return;
  if (!engine_) build();  // outputs asked for in initialization mode
  for (int i = 0; i < 3; ++i) {
    reference_.point[i] = reals_[vr::kTargetPoint + i];
    reference_.velocity[i] = reals_[vr::kTargetVelocity + i];
  }
  if (type_ == fmi2CoSimulation) {
    // The sample at the current time, taken again with the inputs now set.
    engine_->refresh_sample();
    engine_->run(&last_sample_, engine_->time());
  } else {
    try {
      engine_->loop().evaluate(me_time_, me_q_, mode_ != Mode::kContinuousTime, &signals_);
    } catch (const sim::Error& e) {
      throw e.with_context("evaluation at t = " + number(me_time_) + ": ");
    }
  }
  signals_current_ = true;
}

double Instance::time() const {
  if (type_ == fmi2ModelExchange) return me_time_;
  return engine_ ? engine_->time() : experiment_.start;
}

const Variable& Instance::variable(fmi2ValueReference ref, Type type) const {
  const Variable* v = find_variable(ref);
  if (!v) throw Refusal("there is no variable of value reference " + std::to_string(ref));
  if (v->type != type)
    throw Refusal(std::string(v->name) + " (value reference " + std::to_string(ref) +
                  ") is not a " + (type == Type::kReal ? "Real" : "Boolean") + " variable");
  return *v;
}

void Instance::require_values(const fmi2ValueReference vr[], size_t n, const void* values) const {
  if (n != 0 && (vr == nullptr || values == nullptr))
    throw Refusal("the value reference or value array is null");
}

void Instance::require_settable(const Variable& parameter) const {
  if (mode_ != Mode::kInstantiated && mode_ != Mode::kInitialization)
    throw Refusal(std::string(parameter.name) +
                  " is a fixed parameter: it can be set only before "
                  "initialization ends (the instance is " +
                  mode_name(mode_) + ")");
}

void Instance::get_real(const fmi2ValueReference vr[], size_t n, fmi2Real value[]) {
  require_values(vr, n, value);
  bool needs_outputs = false;
  for (size_t i = 0; i < n; ++i)
    needs_outputs |= variable(vr[i], Type::kReal).causality == Causality::kOutput;
  // Outputs are computed while the blocks run; afterwards (terminated, or
  // stopped by an error) they are the last ones computed.
  if (needs_outputs && (mode_ == Mode::kInitialization || runs_blocks(mode_))) evaluate();
  for (size_t i = 0; i < n; ++i) {
    const Variable& v = kVariables[vr[i]];
    if (v.causality == Causality::kOutput) value[i] = output_value(signals_, vr[i]);
    else if (v.causality == Causality::kIndependent) value[i] = time();
    else value[i] = reals_[vr[i]];
  }
}

void Instance::set_real(const fmi2ValueReference vr[], size_t n, const fmi2Real value[]) {
  require_values(vr, n, value);
  bool parameters = false;
  // Every value is checked before any is taken.
  for (size_t i = 0; i < n; ++i) {
    const Variable& v = variable(vr[i], Type::kReal);
    if (v.causality == Causality::kOutput || v.causality == Causality::kIndependent)
      throw Refusal(std::string(v.name) + " is " +
                    (v.causality == Causality::kOutput ? "an output" : "the independent variable") +
                    " and cannot be set");
    if (v.causality == Causality::kParameter) {
      require_settable(v);
      const std::string problem = parameter_problem(vr[i], value[i]);
      if (!problem.empty()) throw Refusal(problem);
      parameters = true;
    }
  }
  for (size_t i = 0; i < n; ++i) reals_[vr[i]] = value[i];
  // Parameters changed in initialization mode reach the blocks through a
  // fresh engine; inputs at the next evaluation.
  if (parameters && engine_) drop_engine();
  signals_current_ = false;
}

void Instance::get_boolean(const fmi2ValueReference vr[], size_t n, fmi2Boolean value[]) {
  require_values(vr, n, value);
  for (size_t i = 0; i < n; ++i) variable(vr[i], Type::kBoolean);
  for (size_t i = 0; i < n; ++i) value[i] = use_target_ ? fmi2True : fmi2False;
}

void Instance::set_boolean(const fmi2ValueReference vr[], size_t n, const fmi2Boolean value[]) {
  require_values(vr, n, value);
  for (size_t i = 0; i < n; ++i) {
    const Variable& v = variable(vr[i], Type::kBoolean);
    require_settable(v);
  }
  for (size_t i = 0; i < n; ++i) use_target_ = value[i] != fmi2False;
  if (n != 0 && engine_) drop_engine();
  signals_current_ = false;
}

double Instance::time_tolerance(double t) const {
  // Near t = 0 the engine's snap of a time to its grid is the coarser one.
  return std::fmax(kTimeTolerance * std::fabs(t), sim::kGridSnap * reals_[vr::kStep]);
}

void Instance::do_step(double current_time, double step) {
  // Everything is checked before anything runs: a refused step leaves the
  // instance as it was.
  const double t = engine_->time();
  const double h = reals_[vr::kStep];
  if (!std::isfinite(current_time))
    throw Refusal("the communication point " + number(current_time) +
                  " is not a finite number (the FMU is at t = " + number(t) + ")");
  if (!(step > 0) || !std::isfinite(step))
    throw Refusal("the communication step " + number(step) + " is not a positive finite number");
  if (!(std::fabs(current_time - t) <= time_tolerance(t)))
    throw Refusal("the step starts at t = " + number(current_time) +
                  ", but the FMU is at t = " + number(t));
  if (engine_->at_last_sample())
    throw Refusal("the FMU is at its stop time " + number(t) + ": no step is left");

  // FMI's end of the step is tc + hc, the importer's next communication point.
  const double end = current_time + step;
  const double last = engine_->settings().stop_time;
  double target = end;
  if (std::fabs(end - last) <= time_tolerance(last)) {
    target =
        last;  // to the stop time, with the simulator's shortened final step if it is off the grid
  } else if (end > last) {
    if (experiment_.stop_defined)
      throw Refusal("the step to t = " + number(end) + " goes past the stop time " + number(last));
    throw Refusal("the step to t = " + number(end) + " goes past t = " + number(last) +
                  ": without a stop time, co-simulation runs at most " +
                  std::to_string(sim::kMaxSteps) + " internal steps of h = " + number(h) +
                  " from the start time");
  } else {
    // The grid steps are counted, never summed: a step that ends on a grid
    // time ends on the time the simulator computes for it. Any other end is
    // reached with a shortened step, which starts a new grid (run_to).
    const sim::IntegratorState at = engine_->integrator_state();
    const double n = std::round((end - at.grid_origin) / h);
    const double grid_end = at.grid_origin + n * h;
    if (n > static_cast<double>(at.step_index) && std::fabs(grid_end - end) <= time_tolerance(end))
      target = grid_end;
  }

  evaluate();  // the first stage at the communication point, with the inputs now set
  signals_current_ = false;
  engine_->run_to(&last_sample_, std::fmax(target, t));
  signals_current_ = true;
}

void Instance::set_time(double t) {
  if (!std::isfinite(t)) throw Refusal("the time " + number(t) + " is not finite");
  me_time_ = t;
  signals_current_ = false;
}

void require_state_array(const void* values, size_t n, const char* what) {
  if (n != 3) throw Refusal(std::string("the FMU has 3 ") + what + ", not " + std::to_string(n));
  if (values == nullptr) throw Refusal(std::string("the array of the 3 ") + what + " is null");
}

void Instance::set_states(const fmi2Real x[], size_t n) {
  require_state_array(x, n, kStatesWhat);
  for (int i = 0; i < 3; ++i) me_q_[i] = x[i];
  signals_current_ = false;
}

void Instance::get_states(fmi2Real x[], size_t n) const {
  require_state_array(x, n, kStatesWhat);
  for (int i = 0; i < 3; ++i) x[i] = me_q_[i];
}

void Instance::get_derivatives(fmi2Real dx[], size_t n) {
  require_state_array(dx, n, kDerivativesWhat);
  if (mode_ == Mode::kInitialization || runs_blocks(mode_)) evaluate();
  for (int i = 0; i < 3; ++i) dx[i] = signals_.qdot[i];
}

Snapshot Instance::snapshot() {
  Snapshot s;
  s.type = type_;
  s.mode = mode_;
  s.reals = reals_;
  s.use_target = use_target_;
  s.experiment = experiment_;
  s.running = engine_ && runs_blocks(mode_);
  if (s.running) {
    s.engine = sim::take_state(engine_.get());
    s.me_time = me_time_;
    s.me_q = me_q_;
  }
  return s;
}

void Instance::restore(const Snapshot& s) {
  if (s.type != type_)
    throw Refusal(std::string("the state was saved by a ") +
                  (s.type == fmi2CoSimulation ? "co-simulation" : "model-exchange") +
                  " instance; this one is " +
                  (type_ == fmi2CoSimulation ? "co-simulation" : "model exchange"));
  if (!mode_fits(s.type, s.mode) || s.running != runs_blocks(s.mode))
    throw Refusal(std::string("the state's mode (") + mode_name(s.mode) +
                  ") does not fit its contents");
  for (unsigned ref : {vr::kStep, vr::kGain}) {
    const std::string problem = parameter_problem(ref, s.reals[ref]);
    if (!problem.empty()) throw Refusal("the state holds a bad parameter: " + problem);
  }

  // The new engine is set up and given the blocks' states before anything of
  // this instance changes: a state the blocks refuse leaves it as it was.
  std::unique_ptr<sim::Simulation> engine;
  if (s.running) {
    const double stop_time = run_settings(s.type, s.reals, s.experiment).stop_time;
    try {
      engine = std::make_unique<sim::Simulation>(library_.entry(),
                                                 sim::resume_settings(s.engine, stop_time));
      if (s.use_target) engine->loop().follow(&reference_);
      engine->set_up();
      sim::restore_blocks(engine.get(), s.engine);
    } catch (const sim::Error& e) {
      throw Refusal(std::string("the state cannot be restored: ") + e.what());
    }
  }
  drop_engine();
  engine_ = std::move(engine);
  mode_ = s.mode;
  reals_ = s.reals;
  use_target_ = s.use_target;
  experiment_ = s.experiment;
  me_time_ = s.me_time;
  me_q_ = s.me_q;
  signals_current_ = false;
}

}  // namespace fmu
