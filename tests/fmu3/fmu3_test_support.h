// What the 3.0 tests share: the model-exchange RK4 of the importer (the
// simulator's arithmetic, as tests/fmu/me_rk4 does it over the 2.0 calls).
#pragma once

#include <array>
#include <vector>

#include "tests/fmu3/importer3.h"

namespace fmutest3 {

constexpr double kTwoPi = 6.283185307179586;

// Event mode after initialization, the discrete states updated until none
// need it, then continuous-time mode; the first status not fmi3OK.
fmi3Status enter_continuous_time(Instance* fmu);

class MeRk4 {
 public:
  // From the instance's states at time `t` (a restored instance's own).
  explicit MeRk4(Instance* fmu, double t = 0);
  double time() const { return t_; }
  // The outputs at the current time and states.
  std::vector<double> row();
  // One step of length `h` ending at the counted grid time `t_next`.
  fmi3Status step(double h, double t_next);

 private:
  fmi3Status derivatives(double t, const std::array<double, 3>& q, std::array<double, 3>* dq);
  Instance* fmu_;
  double t_ = 0;
  std::array<double, 3> q_{};
};

}  // namespace fmutest3
