// use_target: a second small model, a point moving on a straight line at
// constant speed, feeds p_target and v_target, and the arm follows it in
// place of the built-in circle. The error figures are printed for the notes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"

namespace {

using fmutest::Instance;

// The second model: p(t) = start + t·velocity.
struct StraightLine {
  std::array<double, 3> start{1.0, 0.0, -0.3}, velocity{0.0, 0.15, 0.05};
  std::array<double, 3> point(double t) const {
    return {start[0] + t * velocity[0], start[1] + t * velocity[1], start[2] + t * velocity[2]};
  }
  // Gives the line's outputs at t to the FMU's inputs.
  void feed(Instance* fmu, double t) const {
    const std::array<double, 3> p = point(t);
    for (int i = 0; i < 3; ++i) {
      const std::string k = "[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(fmu->set_real("p_target" + k, p[i]), fmi2OK) << fmu->log_text();
      EXPECT_EQ(fmu->set_real("v_target" + k, velocity[i]), fmi2OK) << fmu->log_text();
    }
  }
};

double distance(const std::array<double, 3>& a, const std::vector<double>& row) {
  double s = 0;
  for (int i = 0; i < 3; ++i) s += (a[i] - row[7 + i]) * (a[i] - row[7 + i]);  // p columns
  return std::sqrt(s);
}

struct Figures {
  double initial = 0, worst_after_transient = 0, final = 0;
};

void report(const char* how, const Figures& f) {
  std::printf(
      "use_target, %s: distance to the line initially %.3g m, worst from t = 1 s on %.3g m, "
      "at t = 2 s %.3g m\n",
      how, f.initial, f.worst_after_transient, f.final);
}

constexpr double kTransient = 1.0;  // 20 time constants of K = 20/s
constexpr double kEnd = 2.0;

TEST(UseTarget, CoSimulationFollowsALineFedAtEveryCommunicationPoint) {
  const StraightLine line;
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start({}, {{"use_target", true}}, kEnd), fmi2OK) << fmu.log_text();
  Figures f;
  for (int k = 0; k < 200; ++k) {
    const double t = k * 0.01;
    line.feed(&fmu, t);  // held over the step
    const std::vector<double> row = fmutest::trace_row(&fmu);
    if (k == 0) f.initial = distance(line.point(0), row);
    // The reference the loop follows is the input, exactly.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(row[10 + i], line.point(t)[i]) << "p_ref at t = " << t;
    ASSERT_EQ(fmu.api().fmi2DoStep(fmu.c(), t, 0.01, fmi2True), fmi2OK) << fmu.log_text();
    const double e = distance(line.point(t + 0.01), fmutest::trace_row(&fmu));
    if (t + 0.01 >= kTransient - 1e-9)
      f.worst_after_transient = std::fmax(f.worst_after_transient, e);
    f.final = e;
  }
  report("co-simulation, inputs held over each 0.01 s step", f);
  EXPECT_GT(f.initial, 0.1);
  // Held for a step, the line's point lags by at most |v|·0.01 s = 1.6 mm;
  // the feed-forward carries the arm on meanwhile.
  EXPECT_LT(f.worst_after_transient, 2e-3);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

TEST(UseTarget, ModelExchangeFollowsALineFedAtEveryEvaluation) {
  const StraightLine line;
  Instance fmu(fmi2ModelExchange);
  ASSERT_EQ(fmu.start({}, {{"use_target", true}}, kEnd), fmi2OK) << fmu.log_text();
  ASSERT_EQ(fmutest::enter_continuous_time(&fmu), fmi2OK) << fmu.log_text();
  fmutest::MeRk4 rk4(&fmu, 0.0, [&](double t) { line.feed(&fmu, t); });
  Figures f;
  f.initial = distance(line.point(0), rk4.row());
  for (long n = 0; n < 2000; ++n) {
    ASSERT_EQ(rk4.step(1e-3, static_cast<double>(n + 1) * 1e-3), fmi2OK) << fmu.log_text();
    const double t = rk4.time();
    const std::vector<double> row = rk4.row();
    const double e = distance(line.point(t), row);
    EXPECT_NEAR(row[13], e, 1e-15) << "the FMU's error is the distance to the line, t = " << t;
    if (t >= kTransient - 1e-9) f.worst_after_transient = std::fmax(f.worst_after_transient, e);
    f.final = e;
  }
  report("model exchange, inputs at every evaluation", f);
  // The loop's error obeys de/dt = -K e: after 20 time constants the initial
  // error is down by e^-20, about 2e-9 of it.
  EXPECT_LT(f.worst_after_transient, 1e-8);
  EXPECT_TRUE(fmu.log().empty()) << fmu.log_text();
}

}  // namespace
