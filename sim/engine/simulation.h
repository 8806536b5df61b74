// The fixed-step simulation of the tracking loop: the time grid, the solvers
// (RK4 with its three minor steps, explicit Euler) and the run itself.
//
// Times come from an integer step count, t_n = origin + n·h, never from a
// running sum: no drift accumulates, and a run resumed at step n computes
// exactly the times (and so exactly the trace) of the run made in one go.
// A piece that ends off the grid (run_to) ends with a shortened step, and its
// end is the origin of the grid the run goes on with.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/engine/tracking_loop.h"

namespace sim {

enum class Solver { kRk4, kEuler };
const char* solver_name(Solver solver);                      // "rk4", "euler"
bool parse_solver(const std::string& name, Solver* solver);  // false when unknown

// Where a run starts and how it steps.
struct RunSettings {
  Solver solver = Solver::kRk4;
  double step = 1e-3;
  double gain = 20.0;
  double stop_time = 6.283185307179586;  // 2π: one revolution of the reference
  Vec3 q0{};                             // the joint angles at the first sample
  double grid_origin = 0.0;              // t_n = grid_origin + n·step
  long first_step = 0;                   // n of the first sample
};

// The most grid steps one run may take (the trace is kept in memory).
constexpr long kMaxSteps = 10'000'000;
// A time within this fraction of a step of a grid time is that grid time: 0.5
// with h = 1e-3 is grid step 500, although 500·0.001 ≠ 0.5 exactly.
constexpr double kGridSnap = 1e-6;

// The samples a run takes: grid steps first_step..last_grid_step, then, when
// the stop time is not a grid time, one shortened step to it exactly.
struct StepPlan {
  long last_grid_step = 0;
  bool shortened_final_step = false;
  long sample_count() const;
  long first_step = 0;
};
// Gives false with a reason when the settings cannot be run (stop time before
// the first sample, too many steps).
bool plan_steps(const RunSettings& settings, StepPlan* plan, std::string* why);

// The integrator's state after the last sample: enough to resume exactly.
struct IntegratorState {
  Vec3 q{};
  double grid_origin = 0;
  long step_index = 0;  // the last sample is at grid_origin + step_index·step
  double time = 0;
};

// Asks a running Simulation::run to stop at its next sample, as if a block
// had stopped it (an interrupted error). Safe to call from a signal handler.
void request_stop();
void clear_stop_request();
bool stop_requested();

// Receives every sample of a run at its major time step, in order.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void record(const LoopSignals& sample) = 0;
};

// Hands every sample to several sinks, in order.
class SampleFanout : public SampleSink {
 public:
  SampleFanout(std::initializer_list<SampleSink*> sinks) : sinks_(sinks) {}
  void record(const LoopSignals& sample) override {
    for (SampleSink* s : sinks_) s->record(sample);
  }

 private:
  std::vector<SampleSink*> sinks_;
};

class Simulation {
 public:
  Simulation(host::MexFunction entry, const RunSettings& settings);  // throws on a bad plan
  ~Simulation();

  TrackingLoop& loop() { return loop_; }
  // The settings as given; after a piece that ended off the grid the grid
  // stepped is integrator_state()'s, and the plan is of the steps from it.
  const RunSettings& settings() const { return settings_; }
  const StepPlan& plan() const { return plan_; }

  // Sets the blocks up (111, 117, 102). Restoring saved block states, if any,
  // comes after this and before the first sample.
  void set_up();
  // The outputs of every block in the major time step of the current sample.
  const LoopSignals& sample();
  bool at_last_sample() const;
  // Integrates from the current sample to the next one: for RK4 three more
  // passes through the loop in minor time steps (t + h/2, t + h/2, t + h).
  void advance();
  double time() const { return t_; }
  long samples_done() const { return samples_done_; }
  IntegratorState integrator_state() const;

  // Runs from the current sample to the last one, giving each to the sink. A
  // block error is rethrown with the time at which it stopped the run, and a
  // stop request ends it with an interrupted error; the sink then holds every
  // sample finished before.
  //
  // With `until` it stops after the last grid sample at or before that time
  // (a time within a millionth of a step of a grid time is that grid time; the
  // shortened final step only when `until` reaches the stop time); a later
  // run goes on from there, so a run taken in pieces gives the samples of the
  // run made in one go, and its state (integrator_state, the blocks' states)
  // is that of its last sample.
  void run(SampleSink* sink, double until = INFINITY);
  // Runs to `end` exactly: the grid steps at or before it (snapped as in
  // run), then, when `end` lies off the grid and before the stop time, one
  // shortened step that ends on it. Its end starts a grid of its own (origin
  // `end`, step 0), as the shortened final step does: the run goes on from
  // there in whole steps. A piece that ends on the grid takes the steps run
  // takes, so a run in such pieces is still the run made in one go, bit for
  // bit. `end` before the current sample (NaN too) takes nothing.
  void run_to(SampleSink* sink, double end);
  // The last sample has been given to a sink.
  bool finished() const { return sampled_ && at_last_sample(); }
  // The loop's inputs changed (an external reference the loop follows): the
  // next run() takes the current sample again, so that the step from it starts
  // with outputs of the new inputs.
  void refresh_sample() { sampled_ = false; }
  // Terminates the blocks (also after an error); gives the first error text.
  std::string terminate();

 private:
  double grid_time(long n) const;
  // One step of the solver from the current sample, `h` long, to `t_next`.
  void integrate(double h, double t_next);
  // The shortened step to `end`, which then starts a grid of its own.
  void advance_off_grid(double end);
  void run_piece(SampleSink* sink, double until, bool end_exactly);

  RunSettings settings_;
  double origin_;  // of the grid now stepped: the settings' until a step ends off it
  StepPlan plan_;  // from that origin
  TrackingLoop loop_;
  long n_;              // grid index of the current sample
  bool in_final_step_;  // the current sample is the shortened final one
  double t_;
  Vec3 q_;
  LoopSignals major_, minor_;
  long samples_done_ = 0;
  bool sampled_ = false;  // the current sample has been given to a sink by run()
};

}  // namespace sim
