// Model exchange integrated by the importer: its own RK4 at h gives the
// simulator's trace to the last bit; SUNDIALS CVODE (variable step, BDF)
// stays within its tolerance of it. Any stop time is fine (the importer takes
// the steps), and state arrays that are not three long or null are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "tests/fmu/cvode_driver.h"
#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"
#include "tests/fmu/simulator_trace.h"

namespace {

using fmutest::Instance;
using fmutest::Row;

constexpr double kTwoPi = 6.283185307179586;

TEST(ModelExchange, TheImportersRk4EqualsTheSimulatorToTheLastBit) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  Instance fmu(fmi2ModelExchange);
  ASSERT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&fmu), fmi2OK) << fmu.log_text();
  fmutest::MeRk4 rk4(&fmu, 0.0);
  const double h = 1e-3;
  // Every sample: 6283 grid steps, then the step shortened to end on 2π.
  for (size_t n = 0; n < trace.size(); ++n) {
    ASSERT_EQ(fmutest::bit_difference(rk4.row(), trace[n]), "") << "row " << n;
    if (n + 1 == trace.size()) break;
    const bool last = n + 2 == trace.size();
    const double t_next = last ? kTwoPi : static_cast<double>(n + 1) * h;
    ASSERT_EQ(rk4.step(last ? kTwoPi - rk4.time() : h, t_next), fmi2OK) << fmu.log_text();
  }
  EXPECT_EQ(fmu.api().fmi2Terminate(fmu.c()), fmi2OK);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

// CVODE's right-hand side: the FMU's derivatives at CVODE's trial points.
int derivatives(sunrealtype t, N_Vector y, N_Vector dy, void* user) {
  Instance* fmu = static_cast<Instance*>(user);
  if (fmu->api().fmi2SetTime(fmu->c(), t) != fmi2OK) return -1;
  if (fmu->api().fmi2SetContinuousStates(fmu->c(), N_VGetArrayPointer(y), 3) != fmi2OK) return -1;
  return fmu->api().fmi2GetDerivatives(fmu->c(), N_VGetArrayPointer(dy), 3) == fmi2OK ? 0 : -1;
}

TEST(ModelExchange, CvodeStaysWithinItsToleranceOfTheSimulator) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  Instance fmu(fmi2ModelExchange);
  ASSERT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&fmu), fmi2OK) << fmu.log_text();

  const double rtol = 1e-8, atol = 1e-10;
  double initial[3];
  ASSERT_EQ(fmu.api().fmi2GetContinuousStates(fmu.c(), initial, 3), fmi2OK);
  fmutest::CvodeDriver cvode(initial, 3, derivatives, &fmu, rtol, atol);
  ASSERT_TRUE(cvode.ok());

  // Output every 0.01 s (every tenth trace row); RK4 at 1e-3 is accurate to
  // about 2e-9 rad here (RK4 at 5e-4 differs from it by 2.1e-9 at most), so
  // the difference is CVODE's own error.
  double worst_q = 0, worst_error = 0, worst_at = 0;
  for (int k = 1; k <= 628; ++k) {
    const double t_out = k * 0.01;
    double t = 0;
    ASSERT_EQ(cvode.advance(t_out, &t), CV_SUCCESS) << fmu.log_text();
    // The FMU's outputs at CVODE's result.
    ASSERT_EQ(fmu.api().fmi2SetTime(fmu.c(), t), fmi2OK);
    ASSERT_EQ(fmu.api().fmi2SetContinuousStates(fmu.c(), cvode.states(), 3), fmi2OK);
    fmi2Boolean enter_event = fmi2True, terminate = fmi2True;
    ASSERT_EQ(fmu.api().fmi2CompletedIntegratorStep(fmu.c(), fmi2True, &enter_event, &terminate),
              fmi2OK);
    EXPECT_FALSE(enter_event);
    EXPECT_FALSE(terminate);
    const Row fmu_row = fmutest::trace_row(&fmu);
    const Row& reference = trace[static_cast<size_t>(10 * k)];
    for (int i = 1; i <= 3; ++i)
      if (std::fabs(fmu_row[i] - reference[i]) > worst_q) {
        worst_q = std::fabs(fmu_row[i] - reference[i]);
        worst_at = t;
      }
    worst_error = std::fmax(worst_error, std::fabs(fmu_row[13] - reference[13]));
  }
  const long steps = cvode.steps(), evaluations = cvode.evaluations();
  std::printf(
      "CVODE (BDF, rtol %g, atol %g): %ld steps, %ld evaluations; worst |q - q_rk4| %.3g rad "
      "(t = %.2f s), worst tracking-error difference %.3g m\n",
      rtol, atol, steps, evaluations, worst_q, worst_at, worst_error);
  // CVODE keeps its local error within the tolerance; its global error over
  // the revolution is some tens of times that (2.6e-7 rad measured): allow
  // 500 times rtol.
  EXPECT_LT(worst_q, 500 * rtol);
  EXPECT_GT(worst_q, 0.0)
      << "CVODE and RK4 cannot agree to the bit: the comparison would be vacuous";
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

TEST(ModelExchange, AnyStopTimeIsAcceptedForTheImporterIntegrates) {
  // The longest run of co-simulation is a count of steps of h, which model
  // exchange does not take; co-simulation says so where it refuses.
  Instance me(fmi2ModelExchange);
  ASSERT_EQ(me.start({}, {}, 20000), fmi2OK) << me.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&me), fmi2OK) << me.log_text();
  fmutest::MeRk4 rk4(&me, 0.0);
  ASSERT_EQ(rk4.step(1e-3, 1e-3), fmi2OK) << me.log_text();
  ASSERT_EQ(me.api().fmi2SetTime(me.c(), 19999.5), fmi2OK) << me.log_text();
  double dx[3];
  EXPECT_EQ(me.api().fmi2GetDerivatives(me.c(), dx, 3), fmi2OK) << me.log_text();
  const std::string state = me.serialized_state();
  Instance fresh(fmi2ModelExchange);
  EXPECT_EQ(fresh.restore(state), fmi2OK) << fresh.log_text();

  Instance cs(fmi2CoSimulation);
  EXPECT_EQ(cs.start({}, {}, 20000), fmi2Error);
  EXPECT_NE(cs.log_text().find(
                "co-simulation cannot run from t = 0 to the stop time 20000 at h = 0.001: the run "
                "would take 20000000 steps; at most 10000000 are allowed"),
            std::string::npos)
      << cs.log_text();
}

TEST(ModelExchange, StateArraysOfAnotherLengthOrNullAreRefusedSayingWhich) {
  Instance fmu(fmi2ModelExchange);
  ASSERT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&fmu), fmi2OK) << fmu.log_text();
  const fmutest::Api& api = fmu.api();
  double x[4] = {};
  const struct {
    const char* what;
    std::function<fmi2Status()> call;
    const char* logged;
  } cases[] = {
      {"null states set", [&] { return api.fmi2SetContinuousStates(fmu.c(), nullptr, 3); },
       "fmi2SetContinuousStates: refused: the array of the 3 continuous states (q[1..3]) is null"},
      {"null states got", [&] { return api.fmi2GetContinuousStates(fmu.c(), nullptr, 3); },
       "fmi2GetContinuousStates: refused: the array of the 3 continuous states (q[1..3]) is null"},
      {"null derivatives", [&] { return api.fmi2GetDerivatives(fmu.c(), nullptr, 3); },
       "the array of the 3 state derivatives (der(q[1..3]) = qd[1..3]) is null"},
      {"null nominals", [&] { return api.fmi2GetNominalsOfContinuousStates(fmu.c(), nullptr, 3); },
       "the array of the 3 continuous states (q[1..3]) is null"},
      {"two states", [&] { return api.fmi2SetContinuousStates(fmu.c(), x, 2); },
       "the FMU has 3 continuous states (q[1..3]), not 2"},
      {"four derivatives", [&] { return api.fmi2GetDerivatives(fmu.c(), x, 4); },
       "the FMU has 3 state derivatives (der(q[1..3]) = qd[1..3]), not 4"},
      {"no nominals", [&] { return api.fmi2GetNominalsOfContinuousStates(fmu.c(), x, 0); },
       "the FMU has 3 continuous states (q[1..3]), not 0"},
  };
  for (const auto& c : cases) {
    fmu.clear_log();
    EXPECT_EQ(c.call(), fmi2Error) << c.what;
    EXPECT_NE(fmu.log_text().find(c.logged), std::string::npos) << c.what << ": " << fmu.log_text();
  }
  EXPECT_EQ(api.fmi2GetContinuousStates(fmu.c(), x, 3), fmi2OK) << fmu.log_text();
}

}  // namespace
