// Co-simulation driven by the importer: with steps that are whole multiples
// of h every output at every communication point equals the simulator's trace
// row at that time, to the last bit; steps of any other length stay within
// RK4's error at h of it; refused steps change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include "tests/fmu/importer.h"
#include "tests/fmu/simulator_trace.h"

namespace {

using fmutest::Instance;
using fmutest::Row;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kH = 1e-3;  // the FMU's internal step, h's default

// The simulator's joint angles at any time of its run: cubic Hermite
// interpolation between the trace rows around `t` (q and its derivative qd
// at both ends), error h^4/384·|q''''| between rows.
std::array<double, 3> trace_q_at(const std::vector<Row>& trace, double t) {
  auto after = std::upper_bound(trace.begin(), trace.end(), t,
                                [](double time, const Row& row) { return time < row[0]; });
  if (after == trace.begin()) ++after;
  if (after == trace.end()) --after;
  const Row& a = *(after - 1);
  const Row& b = *after;
  const double d = b[0] - a[0];
  const double s = (t - a[0]) / d;
  const double h00 = (2 * s - 3) * s * s + 1, h10 = ((s - 2) * s + 1) * s;
  const double h01 = (3 - 2 * s) * s * s, h11 = (s - 1) * s * s;
  std::array<double, 3> q;
  for (int i = 0; i < 3; ++i)
    q[i] = h00 * a[1 + i] + h10 * d * a[4 + i] + h01 * b[1 + i] + h11 * d * b[4 + i];
  return q;
}

double q_distance(const std::array<double, 3>& a, const Row& row) {
  double worst = 0;
  for (int i = 0; i < 3; ++i) worst = std::fmax(worst, std::fabs(a[i] - row[1 + i]));
  return worst;
}

// A communication step size for step k, as an importer chooses it.
using StepSizes = std::function<double(long k)>;

// Steps from 0 as a simulation tool takes them: communication points summed
// (t += hc), the last step shortened to end on 2π. Gives each communication
// point's outputs; fails the test when a step is refused or the FMU's time is
// not where the importer is.
std::vector<Row> run_to_two_pi(Instance* fmu, const StepSizes& sizes) {
  std::vector<Row> rows{fmutest::trace_row(fmu)};
  double t = 0;
  for (long k = 0; t < kTwoPi; ++k) {
    double step = sizes(k);
    if (t + step > kTwoPi - 1e-9) step = kTwoPi - t;
    EXPECT_EQ(fmu->api().fmi2DoStep(fmu->c(), t, step, fmi2True), fmi2OK) << "t = " << t << "\n"
                                                                          << fmu->log_text();
    if (::testing::Test::HasFailure()) return rows;
    t += step;
    rows.push_back(fmutest::trace_row(fmu));
    // The FMU is where the importer is (on the grid time of a whole step).
    EXPECT_LE(std::fabs(rows.back()[0] - t), 1e-9 * t) << "t = " << t;
  }
  return rows;
}

// Steps of `sizes` (cycled) from 0 until `stop`, the last one shortened to
// end on it; checks each communication point against the trace row of its
// grid step (h = 1e-3 unless given).
void expect_steps_follow_trace(Instance* fmu, const std::vector<Row>& trace,
                               std::vector<long> sizes, double stop, double h = 1e-3) {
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
  ASSERT_EQ(
      fmu.start({{"h", 0.002}, {"K", 5}, {"q0[1]", 0.1}, {"q0[2]", -0.2}, {"q0[3]", 0.3}}, {}, 0.5),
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

// RK4's global error in q at h over the revolution: the simulator's trace at
// h against its run at h/4, whose own error is 1/256 of that (RK4 is of
// order 4). Measured: 2.3e-9 rad, largest near t = 3.5 s.
double rk4_error_at_h(const std::vector<Row>& trace, const std::vector<Row>& quarter) {
  double worst = 0;
  for (size_t n = 0; n + 1 < trace.size(); ++n)
    worst = std::fmax(worst, q_distance({trace[n][1], trace[n][2], trace[n][3]}, quarter[4 * n]));
  return worst;
}

TEST(CoSimulation, AnyCommunicationStepReachesTwoPiWithinTheErrorOfRk4AtH) {
  // As simulation tools run it: no stop time, the last step shortened to end
  // on 2π. Whole multiples of h give the simulator's trace to the last bit at
  // every point (the last step, 6.28 → 2π, is the simulator's shortened final
  // step). Any other step ends with a shortened RK4 step; the FMU never steps
  // more than h, so its error is at most RK4's at h, E (measured: at most 0.94 E,
  // and E/81 for steps of h/3). Asserted with a margin of 2: within 2E of the
  // run at h/4 at every communication point (interpolated between its rows,
  // to 5e-11), and within 2E of the simulator's trace at 2π (both within E of
  // the exact solution).
  const std::vector<Row> trace = fmutest::simulator_trace();
  const std::vector<Row> quarter = fmutest::simulator_trace({"--step", "0.00025"});
  const double bound = 2 * rk4_error_at_h(trace, quarter);
  ASSERT_GT(bound, 1e-9);
  ASSERT_LT(bound, 1e-8);
  std::mt19937_64 random(20240617);
  std::uniform_real_distribution<double> size(1e-4, 0.1);
  std::vector<double> random_sizes(2000);
  for (double& v : random_sizes) v = size(random);
  const struct {
    const char* what;
    StepSizes sizes;
    bool whole;  // multiples of h but the last
  } cases[] = {
      {"10 h", [](long) { return 0.01; }, true},
      {"1, 7, 10, 3 h in turn", [](long k) { return kH * static_cast<double>("\1\7\12\3"[k % 4]); },
       true},
      {"the tools' default (stop - start)/500 = 0.0125664…", [](long) { return kTwoPi / 500; },
       false},
      {"2π - 6.28 = 0.0031853…", [](long) { return kTwoPi - 6.28; }, false},
      {"10.5 h", [](long) { return 0.0105; }, false},
      {"h/3", [](long) { return kH / 3; }, false},
      {"random between 1e-4 and 0.1", [&](long k) { return random_sizes[static_cast<size_t>(k)]; },
       false},
  };
  for (const auto& c : cases) {
    Instance fmu(fmi2CoSimulation);
    ASSERT_EQ(fmu.start_without_stop_time(), fmi2OK) << fmu.log_text();
    const std::vector<Row> rows = run_to_two_pi(&fmu, c.sizes);
    ASSERT_FALSE(HasFailure()) << c.what;
    EXPECT_EQ(rows.back()[0], kTwoPi) << c.what;
    for (const Row& r : rows) {
      if (c.whole) {
        const size_t row =
            r[0] == kTwoPi ? trace.size() - 1 : static_cast<size_t>(std::lround(r[0] / kH));
        ASSERT_EQ(fmutest::bit_difference(r, trace[row]), "") << c.what << ", row " << row;
      } else {
        ASSERT_LE(q_distance(trace_q_at(quarter, r[0]), r), bound) << c.what << ", t = " << r[0];
      }
    }
    EXPECT_LE(q_distance({rows.back()[1], rows.back()[2], rows.back()[3]}, trace.back()), bound)
        << c.what;
  }
}

TEST(CoSimulation, AStateTakenAfterAShortenedStepRestoresToTheSameRun) {
  // After steps of (stop - start)/500 the FMU is off the grid of h: its state
  // carries the grid its last shortened step started.
  const double step = kTwoPi / 500;
  auto go_on = [&](Instance* fmu, long from, long to) {
    std::vector<Row> rows;
    for (long k = from; k < to; ++k) {
      EXPECT_EQ(fmu->api().fmi2DoStep(fmu->c(), fmu->real("time"), step, fmi2True), fmi2OK)
          << fmu->log_text();
      rows.push_back(fmutest::trace_row(fmu));
    }
    return rows;
  };
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start_without_stop_time(), fmi2OK) << fmu.log_text();
  go_on(&fmu, 0, 100);
  const std::string state = fmu.serialized_state();
  const std::vector<Row> in_one_go = go_on(&fmu, 100, 200);

  Instance fresh(fmi2CoSimulation);
  ASSERT_EQ(fresh.restore(state), fmi2OK) << fresh.log_text();
  ASSERT_EQ(fmu.restore(state), fmi2OK) << fmu.log_text();
  for (Instance* restored : {&fresh, &fmu}) {
    const std::vector<Row> rows = go_on(restored, 100, 200);
    ASSERT_EQ(rows.size(), in_one_go.size());
    for (size_t i = 0; i < rows.size(); ++i)
      ASSERT_EQ(fmutest::bit_difference(rows[i], in_one_go[i]), "") << "row " << i;
  }
}

TEST(CoSimulation, RefusedStepsSayWhyAndLeaveTheInstanceAsItWas) {
  const struct {
    const char* what;
    double from, step;  // relative to the FMU's time, 0.0105 (off the grid)
    const char* logged;
  } with_stop[] =
      {
          {"from NaN", NAN, 0.01, "the communication point nan is not a finite number"},
          {"from infinity", INFINITY, 0.01, "the communication point inf is not a finite number"},
          {"from the start", -0.0105, 0.01,
           "the step starts at t = 0, but the FMU is at t = 0.0105"},
          {"from a millionth of a second later", 1e-6, 0.01, "but the FMU is at t = 0.0105"},
          {"of zero", 0, 0, "the communication step 0 is not a positive finite number"},
          {"of -0.01", 0, -0.01, "the communication step -0.01 is not a positive finite number"},
          {"of NaN", 0, NAN, "the communication step nan is not"},
          {"of infinity", 0, INFINITY, "the communication step inf is not"},
          {"past the stop time", 0, 0.99, "the step to t = 1.0005 goes past the stop time 1"},
          {"far past the stop time", 0, 1e300, "goes past the stop time 1"},
      },
    without_stop[] = {
        {"past the longest run", 0, 1e4,
         "goes past t = 9999.999: without a stop time, co-simulation "
         "runs at most 10000000 internal steps of h = 0.001 from the start time"},
    };
  for (bool stop_defined : {true, false}) {
    // The refused calls go to one instance; the other takes only the good steps.
    Instance fmu(fmi2CoSimulation), untouched(fmi2CoSimulation);
    for (Instance* f : {&fmu, &untouched}) {
      ASSERT_EQ(stop_defined ? f->start({}, {}, 1.0) : f->start_without_stop_time(), fmi2OK)
          << f->log_text();
      ASSERT_EQ(f->api().fmi2DoStep(f->c(), 0, 0.0105, fmi2True), fmi2OK) << f->log_text();
    }
    const Row before = fmutest::trace_row(&fmu);
    for (const auto& c : stop_defined
                             ? std::vector(std::begin(with_stop), std::end(with_stop))
                             : std::vector(std::begin(without_stop), std::end(without_stop))) {
      fmu.clear_log();
      EXPECT_EQ(fmu.api().fmi2DoStep(fmu.c(), 0.0105 + c.from, c.step, fmi2True), fmi2Error)
          << c.what;
      EXPECT_NE(fmu.log_text().find(c.logged), std::string::npos)
          << c.what << ": " << fmu.log_text();
      ASSERT_FALSE(fmu.log().empty()) << c.what;
      EXPECT_EQ(fmu.log().back().status, fmi2Error) << c.what;
      ASSERT_EQ(fmutest::bit_difference(fmutest::trace_row(&fmu), before), "") << c.what;
    }
    // The next good steps are those of the instance never refused.
    for (double t = 0.0105; t < 0.5; t += 0.0105) {
      for (Instance* f : {&fmu, &untouched})
        ASSERT_EQ(f->api().fmi2DoStep(f->c(), t, 0.0105, fmi2True), fmi2OK) << f->log_text();
      ASSERT_EQ(fmutest::bit_difference(fmutest::trace_row(&fmu), fmutest::trace_row(&untouched)),
                "")
          << t;
    }
  }
  // At the stop time nothing is left.
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start({}, {}, 0.0105), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmu.api().fmi2DoStep(fmu.c(), 0, 0.0105, fmi2True), fmi2OK) << fmu.log_text();
  EXPECT_EQ(fmu.api().fmi2DoStep(fmu.c(), 0.0105, 0.001, fmi2True), fmi2Error);
  EXPECT_NE(fmu.log_text().find("the FMU is at its stop time 0.0105: no step is left"),
            std::string::npos)
      << fmu.log_text();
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
      if (fmu.api().fmi2DoStep(fmu.c(), k * 0.01, 0.01, fmi2True) != fmi2OK)
        failures[which] = fmu.log_text();
      else
        failures[which] = fmutest::bit_difference(fmutest::trace_row(&fmu),
                                                  trace[static_cast<size_t>(10 * (k + 1))]);
    }
  };
  std::thread a(drive, 0), b(drive, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures[0], "");
  EXPECT_EQ(failures[1], "");
}

}  // namespace
