// RK4 over the 3.0 model-exchange calls.
#include "tests/fmu3/fmu3_test_support.h"

namespace fmutest3 {

// Brings an FMU from event mode into continuous-time mode, repeating the discrete update until no
// further one is asked for, then integrates its three states at fixed steps. The integrator reads
// the states once, at construction, and from then on keeps its own time and states, which it hands
// to the FMU before every derivative evaluation.
fmi3Status enter_continuous_time(Instance* fmu) {
  fmi3Boolean again = true, terminate = false, nominals = false, values = false,
              next_defined = false;
  fmi3Float64 next = 0;
  while (again) {
    const fmi3Status s = fmu->api().fmi3UpdateDiscreteStates(
        fmu->c(), &again, &terminate, &nominals, &values, &next_defined, &next);
    if (s != fmi3OK) return s;
  }
  return fmu->api().fmi3EnterContinuousTimeMode(fmu->c());
}

MeRk4::MeRk4(Instance* fmu, double t) : fmu_(fmu), t_(t) {
  fmu_->api().fmi3GetContinuousStates(fmu_->c(), q_.data(), 3);
}

fmi3Status MeRk4::derivatives(double t, const std::array<double, 3>& q, std::array<double, 3>* dq) {
  fmi3Status s = fmu_->api().fmi3SetTime(fmu_->c(), t);
  if (s == fmi3OK) s = fmu_->api().fmi3SetContinuousStates(fmu_->c(), q.data(), 3);
  if (s == fmi3OK) s = fmu_->api().fmi3GetContinuousStateDerivatives(fmu_->c(), dq->data(), 3);
  return s;
}

// Evaluating at the current point first puts the FMU's time and states there, so the outputs read
// belong to it; k1 itself is discarded.
std::vector<double> MeRk4::row() {
  std::array<double, 3> k1;
  derivatives(t_, q_, &k1);
  return trace_row(fmu_);
}

// The caller gives the end time, so grid times such as (n + i) * 1e-3 do not gather rounding from
// repeated addition.
fmi3Status MeRk4::step(double h, double t_next) {
  const double half = 0.5 * h;
  const double t_half = t_ + half;
  std::array<double, 3> k1, k2, k3, k4, y;
  fmi3Status s = derivatives(t_, q_, &k1);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k1[i];
  if (s == fmi3OK) s = derivatives(t_half, y, &k2);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k2[i];
  if (s == fmi3OK) s = derivatives(t_half, y, &k3);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + h * k3[i];
  if (s == fmi3OK) s = derivatives(t_next, y, &k4);
  // A failed stage leaves t_ and q_ at the last accepted point.
  if (s != fmi3OK) return s;
  for (int i = 0; i < 3; ++i)
    q_[i] = q_[i] + (h / 6.0) * (((k1[i] + 2.0 * k2[i]) + 2.0 * k3[i]) + k4[i]);
  t_ = t_next;
  // The FMU still holds the fourth stage's trial states, so the accepted ones must be set before
  // the step is declared complete.
  s = fmu_->api().fmi3SetTime(fmu_->c(), t_);
  if (s == fmi3OK) s = fmu_->api().fmi3SetContinuousStates(fmu_->c(), q_.data(), 3);
  fmi3Boolean enter_event = false, terminate = false;
  if (s == fmi3OK)
    s = fmu_->api().fmi3CompletedIntegratorStep(fmu_->c(), true, &enter_event, &terminate);
  // Events are not handled here, so a request for one, or for termination, ends the run as an
  // error.
  if (s == fmi3OK && (enter_event || terminate)) s = fmi3Error;
  return s;
}

}  // namespace fmutest3
