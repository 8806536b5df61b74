// The fixed-step simulation: time grid, solvers and the run loop.
#include "sim/engine/simulation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "sim/engine/error.h"
#include "sim/engine/formatted_text.h"

namespace sim {

namespace {

std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a stop request must be signal-safe");

struct SolverName {
  Solver solver;
  const char* name;
};
constexpr SolverName kSolverNames[] = {{Solver::kRk4, "rk4"}, {Solver::kEuler, "euler"}};

}  // namespace

void request_stop() { g_stop_requested.store(true, std::memory_order_relaxed); }
void clear_stop_request() { g_stop_requested.store(false, std::memory_order_relaxed); }
bool stop_requested() { return g_stop_requested.load(std::memory_order_relaxed); }

const char* solver_name(Solver solver) {
  for (const SolverName& s : kSolverNames)
    if (s.solver == solver) return s.name;
  return "?";
}

bool parse_solver(const std::string& name, Solver* solver) {
  for (const SolverName& s : kSolverNames)
    if (name == s.name) {
      *solver = s.solver;
      return true;
    }
  return false;
}

long StepPlan::sample_count() const {
  return last_grid_step - first_step + 1 + (shortened_final_step ? 1 : 0);
}

bool plan_steps(const RunSettings& s, StepPlan* plan, std::string* why) {
  const double first_time = s.grid_origin + static_cast<double>(s.first_step) * s.step;
  if (!(s.step > 0) || !std::isfinite(s.step)) {
    *why = "the step must be a positive finite number";
    return false;
  }
  if (!std::isfinite(s.stop_time) || s.stop_time < first_time) {
    *why = formatted("the stop time %.17g is before the first sample at t = %.17g", s.stop_time,
                     first_time);
    return false;
  }
  // In doubles until the count is known to be small enough for a long.
  const double steps = (s.stop_time - s.grid_origin) / s.step;
  const double first = static_cast<double>(s.first_step);
  const double last = std::max(std::floor(steps + kGridSnap), first);
  const double last_time = s.grid_origin + last * s.step;
  const bool shortened = s.stop_time - last_time > kGridSnap * s.step;
  const double count = last - first + (shortened ? 1 : 0);
  if (!(count <= static_cast<double>(kMaxSteps))) {
    *why = formatted("the run would take %.0f steps; at most %ld are allowed", count, kMaxSteps);
    return false;
  }
  plan->first_step = s.first_step;
  plan->last_grid_step = static_cast<long>(last);
  plan->shortened_final_step = shortened;
  return true;
}

Simulation::Simulation(host::MexFunction entry, const RunSettings& settings)
    : settings_(settings), origin_(settings.grid_origin), loop_(entry, settings.gain),
      n_(settings.first_step), in_final_step_(false), q_(settings.q0) {
  std::string why;
  if (!plan_steps(settings_, &plan_, &why)) throw Error(Error::kInput, why);
  t_ = grid_time(n_);
}

Simulation::~Simulation() { loop_.terminate(); }

double Simulation::grid_time(long n) const {
  return origin_ + static_cast<double>(n) * settings_.step;
}

void Simulation::set_up() { loop_.set_up(); }

const LoopSignals& Simulation::sample() {
  loop_.evaluate(t_, q_, true, &major_);
  ++samples_done_;
  return major_;
}

bool Simulation::at_last_sample() const {
  return in_final_step_ || (n_ == plan_.last_grid_step && !plan_.shortened_final_step);
}

void Simulation::advance() {
  // The step ends on the next grid time, or on the stop time for the
  // shortened final step; its length is the difference of the two times.
  if (n_ == plan_.last_grid_step) {
    integrate(settings_.stop_time - t_, settings_.stop_time);
    in_final_step_ = true;
    t_ = settings_.stop_time;
  } else {
    const double t_next = grid_time(n_ + 1);
    integrate(settings_.step, t_next);
    ++n_;
    t_ = t_next;
  }
}

void Simulation::advance_off_grid(double end) {
  // As the shortened final step: the length is the difference of the times.
  integrate(end - t_, end);
  t_ = end;
  // The rest of the run is planned anew from here; it took fewer steps than
  // the plan it replaces, so it cannot fail.
  RunSettings rest = settings_;
  rest.grid_origin = end;
  rest.first_step = 0;
  std::string why;
  if (!plan_steps(rest, &plan_, &why)) throw Error(Error::kInput, why);
  origin_ = end;
  n_ = 0;
}

void Simulation::integrate(double h, double t_next) {
  const Vec3& k1 = major_.qdot;

  if (settings_.solver == Solver::kEuler) {
    for (int i = 0; i < 3; ++i) q_[i] = q_[i] + h * k1[i];
  } else {
    const double half = 0.5 * h;
    const double t_half = t_ + half;
    Vec3 y, k2, k3, k4;
    for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k1[i];
    loop_.evaluate(t_half, y, false, &minor_);
    k2 = minor_.qdot;
    for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k2[i];
    loop_.evaluate(t_half, y, false, &minor_);
    k3 = minor_.qdot;
    for (int i = 0; i < 3; ++i) y[i] = q_[i] + h * k3[i];
    loop_.evaluate(t_next, y, false, &minor_);
    k4 = minor_.qdot;
    for (int i = 0; i < 3; ++i)
      q_[i] = q_[i] + (h / 6.0) * (((k1[i] + 2.0 * k2[i]) + 2.0 * k3[i]) + k4[i]);
  }
}

IntegratorState Simulation::integrator_state() const {
  IntegratorState s;
  s.q = q_;
  s.time = t_;
  if (in_final_step_) {
    // The last sample lies off the grid: it starts a grid of its own.
    s.grid_origin = t_;
    s.step_index = 0;
  } else {
    s.grid_origin = origin_;
    s.step_index = n_;
  }
  return s;
}

void Simulation::run(SampleSink* sink, double until) { run_piece(sink, until, false); }

void Simulation::run_to(SampleSink* sink, double end) { run_piece(sink, end, true); }

void Simulation::run_piece(SampleSink* sink, double until, bool end_exactly) {
  // The last grid step this call may take, snapped as the stop time is.
  long last_step = plan_.last_grid_step;
  const bool to_the_end = until >= settings_.stop_time;
  if (!to_the_end) {
    const double steps = std::floor((until - origin_) / settings_.step + kGridSnap);
    if (!(steps >= static_cast<double>(n_))) return;  // also a NaN `until`
    if (steps < static_cast<double>(last_step)) last_step = static_cast<long>(steps);
  }
  // A piece to a time off the grid ends with a shortened step to it.
  bool off_grid =
      end_exactly && !to_the_end && until - grid_time(last_step) > kGridSnap * settings_.step;
  const char* phase = "outputs";
  try {
    for (;;) {
      if (!sampled_) {
        if (g_stop_requested.load(std::memory_order_relaxed)) {
          throw Error(Error::kInterrupted,
                      formatted("interrupted at t = %.17g (step %ld)", t_, n_));
        }
        phase = "outputs";
        sink->record(sample());
        sampled_ = true;
      }
      if (at_last_sample()) break;
      phase = "integration";
      if (!to_the_end && n_ >= last_step) {
        if (!off_grid) break;
        advance_off_grid(until);
        off_grid = false;
        last_step = 0;  // the sample at `until` is the first of its grid
      } else {
        advance();
      }
      sampled_ = false;
    }
  } catch (const Error& e) {
    if (e.kind() != Error::kSimulation) throw;
    throw e.with_context(
        formatted("simulation stopped at t = %.17g (step %ld, %s): ", t_, n_, phase));
  }
}

std::string Simulation::terminate() { return loop_.terminate(); }

}  // namespace sim
