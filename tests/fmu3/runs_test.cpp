// Runs of the 3.0 FMU: co-simulation at whole multiples of h equals the
// simulator to the last bit, and at any step equals the 2.0 FMU driven the
// same way; the importer's RK4 over model exchange equals the simulator; a
// state saved at t = 3 goes on in a fresh instance as the first would have,
// and is the 2.0 FMU's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "tests/fmu/importer.h"
#include "tests/fmu/simulator_trace.h"
#include "tests/fmu3/fmu3_test_support.h"

namespace {

using fmutest::Row;
using fmutest3::Instance;
using fmutest3::Interface;
using fmutest3::kTwoPi;

// One fmi3DoStep, checking what 3.0 adds: no event, no stop, no early
// return, and the step ends where it was asked to.
void do_step(Instance* fmu, double t, double step) {
  fmi3Boolean event = true, terminate = true, early = true;
  fmi3Float64 last = -1;
  ASSERT_EQ(fmu->api().fmi3DoStep(fmu->c(), t, step, true, &event, &terminate, &early, &last),
            fmi3OK)
      << "t = " << t << "\n"
      << fmu->log_text();
  EXPECT_FALSE(event);
  EXPECT_FALSE(terminate);
  EXPECT_FALSE(early);
  EXPECT_EQ(last, fmutest3::trace_row(fmu)[0]);
}

TEST(Fmu3Runs, CoSimulationAtWholeStepsOfHEqualsTheSimulatorToTheLastBit) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  Instance fmu(Interface::kCoSimulation);
  ASSERT_EQ(fmu.start(), fmi3OK) << fmu.log_text();
  // 628 steps of 0.01 (ten of h), then the step from 6.28 that ends on 2π.
  long n = 0;
  ASSERT_EQ(fmutest::bit_difference(fmutest3::trace_row(&fmu), trace[0]), "");
  for (;;) {
    const double t = n * 1e-3;
    const bool last = t + 0.01 > kTwoPi - 1e-9;
    ASSERT_NO_FATAL_FAILURE(do_step(&fmu, t, last ? kTwoPi - t : 0.01));
    const size_t row = last ? trace.size() - 1 : static_cast<size_t>(n + 10);
    ASSERT_EQ(fmutest::bit_difference(fmutest3::trace_row(&fmu), trace[row]), "") << "row " << row;
    if (last) break;
    n += 10;
  }
  EXPECT_EQ(fmu.api().fmi3Terminate(fmu.c()), fmi3OK);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

// The 2.0 and the 3.0 FMU stepped alike give the same rows, whatever the
// step: here the default communication step (stop - start)/500, which is no
// whole multiple of h (each step ends in a shortened one).
TEST(Fmu3Runs, AtTheDefaultCommunicationStepThe2And3FmusGiveTheSameRows) {
  const double step = (kTwoPi - 0.0) / 500;
  Instance fmu3(Interface::kCoSimulation);
  fmutest::Instance fmu2(fmi2CoSimulation);
  ASSERT_EQ(fmu3.start({{"q0", {0.1, -0.2, 0.3}}, {"K", {5}}}), fmi3OK) << fmu3.log_text();
  ASSERT_EQ(fmu2.start({{"q0[1]", 0.1}, {"q0[2]", -0.2}, {"q0[3]", 0.3}, {"K", 5}}), fmi2OK)
      << fmu2.log_text();
  double t = 0;
  for (int k = 0; k < 500; ++k) {
    const double hc = k == 499 ? kTwoPi - t : step;
    ASSERT_NO_FATAL_FAILURE(do_step(&fmu3, t, hc));
    ASSERT_EQ(fmu2.api().fmi2DoStep(fmu2.c(), t, hc, fmi2True), fmi2OK) << fmu2.log_text();
    t += hc;
    ASSERT_EQ(fmutest::bit_difference(fmutest3::trace_row(&fmu3), fmutest::trace_row(&fmu2)), "")
        << "step " << k;
  }
  EXPECT_EQ(fmutest3::trace_row(&fmu3)[0], kTwoPi);
}

TEST(Fmu3Runs, TheImportersRk4OverModelExchangeEqualsTheSimulatorToTheLastBit) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  Instance fmu(Interface::kModelExchange);
  ASSERT_EQ(fmu.start(), fmi3OK) << fmu.log_text();
  size_t states = 0, indicators = 1;
  ASSERT_EQ(fmu.api().fmi3GetNumberOfContinuousStates(fmu.c(), &states), fmi3OK);
  ASSERT_EQ(fmu.api().fmi3GetNumberOfEventIndicators(fmu.c(), &indicators), fmi3OK);
  EXPECT_EQ(states, 3u);
  EXPECT_EQ(indicators, 0u);
  ASSERT_EQ(fmutest3::enter_continuous_time(&fmu), fmi3OK) << fmu.log_text();
  fmutest3::MeRk4 rk4(&fmu);
  const double h = 1e-3;
  for (size_t n = 0; n < trace.size(); ++n) {
    ASSERT_EQ(fmutest::bit_difference(rk4.row(), trace[n]), "") << "row " << n;
    if (n + 1 == trace.size()) break;
    const bool last = n + 2 == trace.size();
    ASSERT_EQ(
        rk4.step(last ? kTwoPi - rk4.time() : h, last ? kTwoPi : static_cast<double>(n + 1) * h),
        fmi3OK)
        << fmu.log_text();
  }
  EXPECT_EQ(fmu.api().fmi3Terminate(fmu.c()), fmi3OK);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

TEST(Fmu3Runs, AStateSavedAtThreeGoesOnInAFreshInstanceAndIsThe2FmusBytes) {
  Instance first(Interface::kCoSimulation);
  fmutest::Instance fmu2(fmi2CoSimulation);
  ASSERT_EQ(first.start(), fmi3OK) << first.log_text();
  ASSERT_EQ(fmu2.start(), fmi2OK) << fmu2.log_text();
  for (int k = 0; k < 300; ++k) {
    ASSERT_NO_FATAL_FAILURE(do_step(&first, k * 0.01, 0.01));
    ASSERT_EQ(fmu2.api().fmi2DoStep(fmu2.c(), k * 0.01, 0.01, fmi2True), fmi2OK);
  }
  const std::string bytes = first.serialized_state();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, fmu2.serialized_state());  // one state format for both faces

  Instance fresh(Interface::kCoSimulation);
  ASSERT_EQ(fresh.restore(bytes), fmi3OK) << fresh.log_text();
  for (int k = 300; k < 628; ++k) {
    ASSERT_NO_FATAL_FAILURE(do_step(&first, k * 0.01, 0.01));
    ASSERT_NO_FATAL_FAILURE(do_step(&fresh, k * 0.01, 0.01));
    ASSERT_EQ(fmutest::bit_difference(fmutest3::trace_row(&fresh), fmutest3::trace_row(&first)), "")
        << k;
  }
}

// Instances of the one library in a process take turns on the host's lock:
// driven from two threads at once, each gives the run it gives alone.
TEST(Fmu3Runs, InstancesDrivenFromTwoThreadsAtOnceEachGiveTheirRunAlone) {
  const std::vector<Row> trace = fmutest::simulator_trace({"--stop-time", "1"});
  std::vector<Row> last(2);
  auto run = [&](int i) {
    Instance fmu(i == 0 ? Interface::kCoSimulation : Interface::kModelExchange);
    if (fmu.start({}, 1.0) != fmi3OK) return;
    if (i == 0) {
      fmi3Boolean event, terminate, early;
      double t;
      for (int k = 0; k < 100; ++k)
        if (fmu.api().fmi3DoStep(fmu.c(), k * 0.01, 0.01, true, &event, &terminate, &early, &t) !=
            fmi3OK)
          return;
      last[0] = fmutest3::trace_row(&fmu);
    } else {
      if (fmutest3::enter_continuous_time(&fmu) != fmi3OK) return;
      fmutest3::MeRk4 rk4(&fmu);
      for (size_t n = 0; n + 1 < trace.size(); ++n)
        if (rk4.step(1e-3, n + 2 == trace.size() ? 1.0 : static_cast<double>(n + 1) * 1e-3) !=
            fmi3OK)
          return;
      last[1] = rk4.row();
    }
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  EXPECT_EQ(fmutest::bit_difference(last[0], trace.back()), "");
  EXPECT_EQ(fmutest::bit_difference(last[1], trace.back()), "");
}

}  // namespace
