// The importer's own integrator for model exchange: classic RK4 in exactly
// the simulator's arithmetic (stages at t, t + h/2, t + h/2, t + h, the same
// grouping of the weighted sum), the FMU giving der(q) at each stage.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "tests/fmu/importer.h"

namespace fmutest {

class MeRk4 {
 public:
  // Sets the FMU's inputs for time t before each evaluation.
  using Inputs = std::function<void(double t)>;
  // Starts from the instance's time and continuous states (continuous-time mode).
  MeRk4(Instance* fmu, double time, Inputs inputs = nullptr);
  double time() const { return t_; }
  const std::array<double, 3>& q() const { return q_; }
  // The outputs at the current time and states (the stage-one evaluation).
  std::vector<double> row();
  // One step of length `h` that ends at `t_next` (a grid time counted, not
  // summed: t + h need not be t_next to the last bit, as in the simulator);
  // gives the first status that was not fmi2OK.
  fmi2Status step(double h, double t_next);

 private:
  fmi2Status derivatives(double t, const std::array<double, 3>& q, std::array<double, 3>* dq);
  Instance* fmu_;
  Inputs inputs_;
  double t_;
  std::array<double, 3> q_{};
};

// Enters continuous-time mode after initialization (event mode, no new
// discrete states); the first status that was not fmi2OK.
fmi2Status enter_continuous_time(Instance* fmu);

}  // namespace fmutest
