// Model exchange of the 3.0 FMU integrated by SUNDIALS CVODE (variable step,
// BDF) over the 3.0 calls: it stays within a bound that CVODE's own
// tolerances and step count give of the simulator's trace, and an importer
// that does not hand the FMU CVODE's trial times falls outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/fmu/cvode_driver.h"
#include "tests/fmu/simulator_trace.h"
#include "tests/fmu3/fmu3_test_support.h"

namespace {

using fmutest::Row;
using fmutest3::Instance;
using fmutest3::Interface;

struct RightHandSide {
  Instance* fmu;
  // false: the fault of an importer that never calls fmi3SetTime (the FMU's
  // time stays 0, and with it the point the arm is to follow).
  bool hands_over_time;
};

// CVODE's right-hand side: the FMU's derivatives at CVODE's trial points.
int derivatives(sunrealtype t, N_Vector y, N_Vector dy, void* user) {
  const RightHandSide& rhs = *static_cast<RightHandSide*>(user);
  const fmutest3::Api& api = rhs.fmu->api();
  if (rhs.hands_over_time && api.fmi3SetTime(rhs.fmu->c(), t) != fmi3OK) return -1;
  if (api.fmi3SetContinuousStates(rhs.fmu->c(), N_VGetArrayPointer(y), 3) != fmi3OK) return -1;
  return api.fmi3GetContinuousStateDerivatives(rhs.fmu->c(), N_VGetArrayPointer(dy), 3) == fmi3OK
             ? 0
             : -1;
}

struct CvodeRun {
  double worst_q = 0, worst_at = 0;  // |q - q_simulator|, rad, at the points 0.01 s apart
  long steps = 0, evaluations = 0;
  // CVODE keeps each step's local error e within its weighted RMS norm,
  // sqrt(mean((e_i / (rtol |q_i| + atol))^2)) <= 1, so no component exceeds
  // sqrt(3) (rtol |q|max + atol). The tracking loop (q' from the pseudo-
  // inverse of the 3x3 Jacobian, the position error fed back at the gain K)
  // pulls a disturbed arm back onto the target at the rate K: an error made
  // at one step has decayed by exp(-K s) s later, so the global error is at
  // most the local bound times the steps of one time constant 1/K, plus the
  // newest: sqrt(3) (rtol |q|max + atol) (1 + steps / (T K)) over T seconds.
  double bound = 0;
};

// From t = 0 to 6.28 (the last whole 0.01 before 2π), compared with the
// simulator's RK4 at 1e-3 at every 0.01 s; the FMU's outputs at CVODE's
// result. RK4's own error there is about 2e-9 rad (RK4 at 5e-4 differs from
// it by 2.1e-9 rad at most), a thousandth of the tighter bound.
void integrate(double rtol, double atol, bool hands_over_time, CvodeRun* out) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  Instance fmu(Interface::kModelExchange);
  ASSERT_EQ(fmu.start(), fmi3OK) << fmu.log_text();
  ASSERT_EQ(fmutest3::enter_continuous_time(&fmu), fmi3OK) << fmu.log_text();
  RightHandSide rhs{&fmu, hands_over_time};

  double initial[3];
  ASSERT_EQ(fmu.api().fmi3GetContinuousStates(fmu.c(), initial, 3), fmi3OK);
  fmutest::CvodeDriver cvode(initial, 3, derivatives, &rhs, rtol, atol);
  ASSERT_TRUE(cvode.ok());

  const fmi3ValueReference gain_ref =
      fmutest3::loaded_fmu().description.variable("K").value_reference;
  double gain = 0;
  ASSERT_EQ(fmu.api().fmi3GetFloat64(fmu.c(), &gain_ref, 1, &gain, 1), fmi3OK);
  const int points = 628;
  double largest_q = 0;
  for (int k = 1; k <= points; ++k) {
    double t = 0;
    ASSERT_EQ(cvode.advance(k * 0.01, &t), CV_SUCCESS) << fmu.log_text();
    if (hands_over_time) {
      ASSERT_EQ(fmu.api().fmi3SetTime(fmu.c(), t), fmi3OK);
    }
    ASSERT_EQ(fmu.api().fmi3SetContinuousStates(fmu.c(), cvode.states(), 3), fmi3OK);
    fmi3Boolean enter_event = true, terminate = true;
    ASSERT_EQ(fmu.api().fmi3CompletedIntegratorStep(fmu.c(), true, &enter_event, &terminate),
              fmi3OK);
    EXPECT_FALSE(enter_event);
    EXPECT_FALSE(terminate);
    const std::vector<double> row = fmutest3::trace_row(&fmu);
    const Row& reference = trace[static_cast<size_t>(10 * k)];
    for (int i = 1; i <= 3; ++i) {
      largest_q = std::fmax(largest_q, std::fabs(reference[i]));
      if (std::fabs(row[i] - reference[i]) > out->worst_q) {
        out->worst_q = std::fabs(row[i] - reference[i]);
        out->worst_at = t;
      }
    }
  }
  out->steps = cvode.steps();
  out->evaluations = cvode.evaluations();
  const double duration = points * 0.01, steps_per_time_constant = out->steps / (duration * gain);
  out->bound = std::sqrt(3.0) * (rtol * largest_q + atol) * (1 + steps_per_time_constant);
  std::printf(
      "CVODE (BDF, rtol %g, atol %g%s): %ld steps, %ld evaluations; worst |q - q_simulator| %.3g "
      "rad "
      "(t = %.2f s); bound %.3g rad\n",
      rtol, atol, hands_over_time ? "" : ", no fmi3SetTime", out->steps, out->evaluations,
      out->worst_q, out->worst_at, out->bound);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

TEST(Fmu3ModelExchange, CvodeStaysWithinTheBoundItsTolerancesGiveAndTighterIsCloser) {
  CvodeRun tight, loose;
  ASSERT_NO_FATAL_FAILURE(integrate(1e-8, 1e-10, true, &tight));
  ASSERT_NO_FATAL_FAILURE(integrate(1e-6, 1e-8, true, &loose));
  EXPECT_LT(tight.worst_q, tight.bound);
  EXPECT_LT(loose.worst_q, loose.bound);
  // The error is CVODE's and follows its tolerance: an FMU whose derivatives
  // were off by a fixed amount would leave a floor that tightening cannot pass.
  EXPECT_LT(tight.worst_q, loose.worst_q / 10);
  EXPECT_GT(tight.worst_q, 0.0)
      << "CVODE and RK4 cannot agree to the bit: the comparison would be vacuous";
}

TEST(Fmu3ModelExchange, AnImporterThatWithholdsTheTrialTimesFallsOutsideTheBound) {
  CvodeRun faulty;
  ASSERT_NO_FATAL_FAILURE(integrate(1e-8, 1e-10, false, &faulty));
  EXPECT_GT(faulty.worst_q, faulty.bound);
}

}  // namespace
