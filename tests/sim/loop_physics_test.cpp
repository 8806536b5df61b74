// The tracking loop's physics, checked on whole runs through the library:
// every signal is what the blocks and the wiring say it is, the loop locks on
// and tracks, and the solvers converge with their orders.
#include <gtest/gtest.h>

#include <cmath>

#include "host/runtime/mathutil.h"
#include "sim/engine/block.h"
#include "sim/engine/tracking_loop.h"
#include "sim/engine/tracking_stats.h"
#include "tests/sim/sim_support.h"

namespace {

using sim::Vec3;

// The arm's Jacobian, d p / d q of the forward kinematics, in closed form:
// rows (−s1·ρ − 0.3·c1, −c1·β, −c1·γ), (c1·ρ − 0.3·s1, −s1·β, −s1·γ),
// (0, −ρ, 0.5·s23 − 0.2·c23), with ρ = c2 + 0.2·c23 − 0.5·s23,
// β = s2 + 0.5·c23 + 0.2·s23, γ = 0.5·c23 + 0.2·s23.
// With the host's sin and cos, as the block computes them.
void jacobian(const Vec3& q, double J[3][3]) {
  const double s1 = muDoubleScalarSin(q[0]), c1 = muDoubleScalarCos(q[0]);
  const double s2 = muDoubleScalarSin(q[1]), c2 = muDoubleScalarCos(q[1]);
  const double s23 = muDoubleScalarSin(q[1] + q[2]), c23 = muDoubleScalarCos(q[1] + q[2]);
  const double rho = c2 + 0.2 * c23 - 0.5 * s23;
  const double beta = s2 + 0.5 * c23 + 0.2 * s23;
  const double gamma = 0.5 * c23 + 0.2 * s23;
  const double rows[3][3] = {{-s1 * rho - 0.3 * c1, -c1 * beta, -c1 * gamma},
                             {c1 * rho - 0.3 * s1, -s1 * beta, -s1 * gamma},
                             {0, -rho, 0.5 * s23 - 0.2 * c23}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) J[i][j] = rows[i][j];
}

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

const simtest::LoopRun& default_run() {
  static const simtest::LoopRun run = simtest::run_loop(sim::RunSettings{});
  return run;
}

TEST(TrackingLoop, EndPointAndReferenceAreTheBlocksOutputsAtEverySample) {
  const simtest::LoopRun& run = default_run();
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.rows.size(), 6285u);
  EXPECT_EQ(run.rows.front().t, 0.0);
  EXPECT_EQ(run.rows.back().t, 2 * M_PI);

  // Fresh blocks of charts 1 and 3, apart from the loop's, recompute p and
  // p_ref from each row's q and t: the same library code, so bit for bit.
  sim::Block kinematics(simtest::entry(), 1, "Varnholt/Check kinematics");
  sim::Block reference(simtest::entry(), 3, "Varnholt/Check reference");
  kinematics.set_up();
  reference.set_up();
  for (const sim::TraceRow& r : run.rows) {
    for (int i = 0; i < 3; ++i) kinematics.input(0)[i] = r.q[i];
    kinematics.outputs(r.t, true);
    reference.input(0)[0] = r.t;
    reference.outputs(r.t, true);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(r.p[i], kinematics.output(i + 1)) << "t = " << r.t;
      ASSERT_EQ(r.p_ref[i], reference.output(i + 1)) << "t = " << r.t;
    }
    Vec3 e{r.p_ref[0] - r.p[0], r.p_ref[1] - r.p[1], r.p_ref[2] - r.p[2]};
    ASSERT_EQ(r.error, norm(e));
  }
  EXPECT_EQ(kinematics.terminate(), "");
  EXPECT_EQ(reference.terminate(), "");
}

TEST(TrackingLoop, JointRatesRealiseTheDesiredVelocity) {
  const double gain = sim::RunSettings{}.gain;
  double worst = 0;
  for (const sim::TraceRow& r : default_run().rows) {
    double J[3][3];
    jacobian(r.q, J);
    const Vec3 v = sim::reference_velocity(r.t);
    Vec3 residual;
    Vec3 de;
    for (int i = 0; i < 3; ++i) {
      de[i] = v[i] + gain * (r.p_ref[i] - r.p[i]);
      residual[i] = J[i][0] * r.qdot[0] + J[i][1] * r.qdot[1] + J[i][2] * r.qdot[2] - de[i];
    }
    worst = std::max(worst, norm(residual) / norm(de));
  }
  // The pseudo-inverse solves J·q̇ = de to rounding wherever J keeps full rank
  // (measured: 1.9e-15 relative at worst).
  EXPECT_LT(worst, 1e-12);
  RecordProperty("worst_relative_residual", std::to_string(worst));
}

TEST(TrackingLoop, LocksOnWithinASecondAndThenTracks) {
  sim::TrackingStats stats(sim::RunSettings{}.gain);
  for (const sim::TraceRow& r : default_run().rows) {
    sim::LoopSignals s;
    s.t = r.t;
    s.error = r.error;
    stats.record(s);
  }
  // From q = 0 the end point starts 0.58 from the reference; the error then
  // falls as exp(−K·t) until the integrator's own error floor.
  EXPECT_NEAR(stats.initial_error(), 0.58, 0.01);
  ASSERT_TRUE(stats.locked_on());
  EXPECT_LT(stats.lock_on_time(), 1.0);  // measured: 0.664 s
  // Once within the tolerance it stays there, through the poses nearest to a
  // singularity (|det J| down to 0.11 at t = 5.97 s).
  EXPECT_LE(stats.worst_after_lock_on(), sim::kLockOnTolerance);
  ASSERT_TRUE(stats.settled());
  EXPECT_LT(stats.settled_from(), 1.2);
  // RK4 with h = 1e-3 tracks to about 2.2e-10 (measured, from t = 1.164 s).
  EXPECT_LT(stats.worst_steady(), 5e-10);
  EXPECT_LT(stats.final_error(), 5e-10);
}

// The state at t = T of a run with step h.
Vec3 state_at(sim::Solver solver, double T, long steps) {
  sim::RunSettings s;
  s.solver = solver;
  s.stop_time = T;
  s.step = T / static_cast<double>(steps);
  const simtest::LoopRun run = simtest::run_loop(s);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.rows.size(), static_cast<size_t>(steps + 1));
  return run.rows.back().q;
}

// The observed order from three runs halving the step: log2 of the ratio of
// successive differences (no exact solution is needed).
double observed_order(sim::Solver solver, double T, long steps) {
  const Vec3 a = state_at(solver, T, steps);
  const Vec3 b = state_at(solver, T, 2 * steps);
  const Vec3 c = state_at(solver, T, 4 * steps);
  const Vec3 d1{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const Vec3 d2{b[0] - c[0], b[1] - c[1], b[2] - c[2]};
  return std::log2(norm(d1) / norm(d2));
}

TEST(Solvers, EulerIsOfOrderOneAndRk4OfOrderFour) {
  // Over the lock-on transient, where the loop changes fastest.
  const double euler = observed_order(sim::Solver::kEuler, 0.2, 200);
  const double rk4 = observed_order(sim::Solver::kRk4, 0.2, 10);
  EXPECT_NEAR(euler, 1.0, 0.1);  // measured 0.994
  EXPECT_NEAR(rk4, 4.0, 0.3);    // measured 4.23
  // And the two converge to each other.
  const Vec3 e = state_at(sim::Solver::kEuler, 0.2, 3200);
  const Vec3 r = state_at(sim::Solver::kRk4, 0.2, 40);
  EXPECT_LT(norm(Vec3{e[0] - r[0], e[1] - r[1], e[2] - r[2]}), 2e-4);  // measured 5.7e-5
}

// Records each block step the library announces (its step-entry event), with
// the time it was given and whether it was a major time step.
struct StepRecorder : host::DebugObserver {
  sim::Simulation* simulation = nullptr;
  struct Step {
    int chart;
    double t;
    bool major;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> steps;
  void on_event(const host::DebugEvent& e) override {
    constexpr int kStepEntryTag = 3;
    if (e.kind != "debug_chart_call" || e.args.size() < 8 || e.args[2] != kStepEntryTag) return;
    const int chart = static_cast<int>(e.args[3]) + 1;  // object numbers 0, 1, 2
    for (int i = 0; i < sim::TrackingLoop::kBlockCount; ++i) {
      SimBlock* b = simulation->loop().block(i).record();
      if (b->chart == chart) steps.push_back({chart, e.args[7], b->major_time_step});
    }
  }
};

TEST(Solvers, RK4TakesThreeMinorStepsAndEulerNone) {
  const double h = 1e-3;
  struct Case {
    sim::Solver solver;
    std::vector<std::pair<double, bool>> passes;  // (time, major) of each pass through the loop
  };
  const Case cases[] = {
      {sim::Solver::kRk4, {{0, true}, {h / 2, false}, {h / 2, false}, {h, false}, {h, true}}},
      {sim::Solver::kEuler, {{0, true}, {h, true}}},
  };
  for (const Case& c : cases) {
    sim::RunSettings s;
    s.solver = c.solver;
    s.stop_time = h;
    sim::Simulation simulation(simtest::entry(), s);
    StepRecorder recorder;
    recorder.simulation = &simulation;
    simulation.set_up();
    host::debugger::set_observer(&recorder);
    sim::Trace trace(2);
    simulation.run(&trace);
    host::debugger::set_observer(nullptr);
    std::vector<StepRecorder::Step> expected;
    for (const auto& [t, major] : c.passes)
      for (int chart : {3, 1, 2}) expected.push_back({chart, t, major});
    EXPECT_EQ(recorder.steps, expected) << sim::solver_name(c.solver);
    EXPECT_EQ(trace.rows().size(), 2u);
    EXPECT_EQ(simulation.terminate(), "");
  }
}

}  // namespace
