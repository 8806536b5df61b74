// RK4 over the model-exchange calls.
#include "tests/fmu/me_rk4.h"

namespace fmutest {

// Integrates the FMU's three continuous states with RK4, the FMU supplying every derivative.
// enter_continuous_time runs before a MeRk4 is built, which then reads its starting states from
// the instance. Each step makes four evaluations through derivatives() and leaves the FMU at the
// new time and states.
fmi2Status enter_continuous_time(Instance* fmu) {
  fmi2EventInfo info{};
  info.newDiscreteStatesNeeded = fmi2True;
  while (info.newDiscreteStatesNeeded) {
    const fmi2Status s = fmu->api().fmi2NewDiscreteStates(fmu->c(), &info);
    if (s != fmi2OK) return s;
  }
  return fmu->api().fmi2EnterContinuousTimeMode(fmu->c());
}

MeRk4::MeRk4(Instance* fmu, double time, Inputs inputs)
    : fmu_(fmu), inputs_(std::move(inputs)), t_(time) {
  fmu_->api().fmi2GetContinuousStates(fmu_->c(), q_.data(), 3);
}

fmi2Status MeRk4::derivatives(double t, const std::array<double, 3>& q, std::array<double, 3>* dq) {
  fmi2Status s = fmu_->api().fmi2SetTime(fmu_->c(), t);
  // Inputs follow the time and precede the derivatives, which are then computed with the inputs
  // for t.
  if (inputs_) inputs_(t);
  if (s == fmi2OK) s = fmu_->api().fmi2SetContinuousStates(fmu_->c(), q.data(), 3);
  if (s == fmi2OK) s = fmu_->api().fmi2GetDerivatives(fmu_->c(), dq->data(), 3);
  return s;
}

std::vector<double> MeRk4::row() {
  std::array<double, 3> k1;
  // Called to put the FMU at t_ and q_ with the inputs for t_; k1 itself is not used.
  derivatives(t_, q_, &k1);
  return trace_row(fmu_);
}

fmi2Status MeRk4::step(double h, double t_next) {
  const double half = 0.5 * h;
  const double t_half = t_ + half;
  std::array<double, 3> k1, k2, k3, k4, y;
  fmi2Status s = derivatives(t_, q_, &k1);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k1[i];
  if (s == fmi2OK) s = derivatives(t_half, y, &k2);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + half * k2[i];
  if (s == fmi2OK) s = derivatives(t_half, y, &k3);
  for (int i = 0; i < 3; ++i) y[i] = q_[i] + h * k3[i];
  if (s == fmi2OK) s = derivatives(t_next, y, &k4);
  // q_ and t_ change only below, so a failed stage leaves both at the step's start.
  if (s != fmi2OK) return s;
  for (int i = 0; i < 3; ++i)
    q_[i] = q_[i] + (h / 6.0) * (((k1[i] + 2.0 * k2[i]) + 2.0 * k3[i]) + k4[i]);
  t_ = t_next;
  // The fourth stage left the FMU at trial states, so it is given the accepted ones before the
  // step is declared complete.
  s = fmu_->api().fmi2SetTime(fmu_->c(), t_);
  if (s == fmi2OK) s = fmu_->api().fmi2SetContinuousStates(fmu_->c(), q_.data(), 3);
  fmi2Boolean enter_event = fmi2False, terminate = fmi2False;
  if (s == fmi2OK)
    s = fmu_->api().fmi2CompletedIntegratorStep(fmu_->c(), fmi2True, &enter_event, &terminate);
  return s;
}

}  // namespace fmutest
