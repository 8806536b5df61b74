// Co-simulation driven by the importer: every output at every communication
// point equals the simulator's trace row at that time, to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "tests/fmu/importer.h"
#include "tests/fmu/simulator_trace.h"

namespace {

using fmutest::Instance;
using fmutest::Row;

constexpr double kTwoPi = 6.283185307179586;

// Steps of `sizes` (cycled) from 0 until `stop`, the last one shortened to
// end on it; checks each communication point against the trace row of its
// grid step (h = 1e-3 unless given).
void expect_steps_follow_trace(Instance* fmu, const std::vector<Row>& trace, std::vector<long> sizes,
                               double stop, double h = 1e-3) {
  long n = 0;  // the grid step the FMU is at
  ASSERT_EQ(fmutest::bit_difference(fmutest::trace_row(fmu), trace[0]), "") << "t = 0";
  for (size_t k = 0;; ++k) {
    const long m = sizes[k % sizes.size()];
    const double t = n * h;
    double step = m * h;
    bool last = false;
    if (t + step > stop - 1e-9) {
      step = stop - t;  // the simulator's shortened final step
      last = true;
    }
    ASSERT_EQ(fmu->api().fmi2DoStep(fmu->c(), t, step, fmi2True), fmi2OK) << fmu->log_text();
    const size_t row = last ? trace.size() - 1 : static_cast<size_t>(n + m);
    ASSERT_EQ(fmutest::bit_difference(fmutest::trace_row(fmu), trace[row]), "") << "row " << row;
    if (last) break;
    n += m;
  }
}

TEST(CoSimulation, EveryCommunicationPointEqualsTheSimulatorToTheLastBit) {
  const std::vector<Row> trace = fmutest::simulator_trace();
  ASSERT_EQ(trace.size(), 6285u);  // 6283 whole steps of 1e-3 and the one shortened to 2π
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  // 628 steps of 0.01, then the step from 6.28 that ends on the stop time 2π.
  expect_steps_follow_trace(&fmu, trace, {10}, kTwoPi);
  double t = 0;
  EXPECT_EQ(fmu.api().fmi2GetRealStatus(fmu.c(), fmi2LastSuccessfulTime, &t), fmi2OK);
  EXPECT_EQ(t, kTwoPi);
  EXPECT_EQ(fmu.api().fmi2Terminate(fmu.c()), fmi2OK) << fmu.log_text();
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

TEST(CoSimulation, VariableStepsParametersAndAResetFollowTheSimulator) {
  // Communication steps of 1, 7, 10 and 3 internal steps, in turn.
  const std::vector<Row> trace = fmutest::simulator_trace({"--stop-time", "1"});
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start({}, {}, 1.0), fmi2OK) << fmu.log_text();
  expect_steps_follow_trace(&fmu, trace, {1, 7, 10, 3}, 1.0);

  // After fmi2Reset the instance starts over with other parameters: h, K, q0.
  const std::vector<Row> other = fmutest::simulator_trace(
      {"--stop-time", "0.5", "--step", "0.002", "--gain", "5", "--q0", "0.1,-0.2,0.3"});
  ASSERT_EQ(fmu.api().fmi2Reset(fmu.c()), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmu.start({{"h", 0.002}, {"K", 5}, {"q0[1]", 0.1}, {"q0[2]", -0.2}, {"q0[3]", 0.3}}, {}, 0.5),
            fmi2OK)
      << fmu.log_text();
  expect_steps_follow_trace(&fmu, other, {5}, 0.5, 0.002);
}

TEST(CoSimulation, WithoutAStopTimeTheRunGoesOnAndAStepOfManyInternalStepsLandsOnTheGrid) {
  const std::vector<Row> trace = fmutest::simulator_trace({"--stop-time", "3"});
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.api().fmi2SetupExperiment(fmu.c(), fmi2False, 0, 0, fmi2False, 0), fmi2OK);
  ASSERT_EQ(fmu.api().fmi2EnterInitializationMode(fmu.c()), fmi2OK);
  ASSERT_EQ(fmu.api().fmi2ExitInitializationMode(fmu.c()), fmi2OK);
  // 3 s in one step: 3000 internal steps counted from the grid, not summed.
  ASSERT_EQ(fmu.api().fmi2DoStep(fmu.c(), 0, 3.0, fmi2True), fmi2OK) << fmu.log_text();
  EXPECT_EQ(fmutest::bit_difference(fmutest::trace_row(&fmu), trace[3000]), "");
}

TEST(CoSimulation, InstancesDrivenFromTwoThreadsAtOnceEachFollowTheSimulator) {
  // The model library and the host are one per process; the FMU takes the
  // calls of its instances one at a time, so two importer threads may run.
  const std::vector<Row> trace = fmutest::simulator_trace({"--stop-time", "1"});
  std::vector<std::string> failures(2);
  auto drive = [&](int which) {
    Instance fmu(fmi2CoSimulation, "thread " + std::to_string(which));
    if (fmu.start({}, {}, 1.0) != fmi2OK) {
      failures[which] = fmu.log_text();
      return;
    }
    for (int k = 0; k < 100 && failures[which].empty(); ++k) {
      if (fmu.api().fmi2DoStep(fmu.c(), k * 0.01, 0.01, fmi2True) != fmi2OK) failures[which] = fmu.log_text();
      else failures[which] = fmutest::bit_difference(fmutest::trace_row(&fmu), trace[static_cast<size_t>(10 * (k + 1))]);
    }
  };
  std::thread a(drive, 0), b(drive, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
}

}  // namespace
