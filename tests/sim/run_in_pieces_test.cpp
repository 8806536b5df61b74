// A run taken in pieces (Simulation::run up to a time, then on from there)
// gives the samples of the run made in one go, bit for bit, and each piece
// ends on the grid sample the time names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim/engine/block.h"
#include "sim/engine/error.h"
#include "sim/engine/simulation.h"
#include "sim/files/trace.h"
#include "tests/sim/sim_support.h"

namespace {

bool same_bits(const sim::TraceRow& a, const sim::TraceRow& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct PiecesCase {
  const char* name;
  sim::Solver solver;
  double stop_time;
  std::vector<double> ends;         // the `until` of each piece before the last
  std::vector<long> samples_after;  // samples recorded after each of those pieces
};

TEST(RunInPieces, EqualsTheRunInOneGo) {
  const PiecesCase cases[] = {
      // 0.3 is grid step 300 although 300·0.001 > 0.3: the snap takes it.
      {"rk4 at grid times", sim::Solver::kRk4, 0.5, {0.1, 0.3, 0.3}, {101, 301, 301}},
      // Between two grid times a piece ends on the earlier one.
      {"euler between grid times", sim::Solver::kEuler, 0.5, {0.12345, 0.4999}, {124, 500}},
      // The shortened final step to an off-grid stop time comes only with the stop time.
      {"off-grid stop time", sim::Solver::kRk4, 0.0105, {0.0105 - 1e-12, 0.0104}, {11, 11}},
      {"before the first sample", sim::Solver::kRk4, 0.01, {-1.0, NAN}, {0, 0}},
  };
  for (const PiecesCase& c : cases) {
    sim::RunSettings settings;
    settings.solver = c.solver;
    settings.stop_time = c.stop_time;
    settings.q0 = {0.3, -1.2, 2.0};
    const simtest::LoopRun whole = simtest::run_loop(settings);
    ASSERT_TRUE(whole.error.empty()) << c.name << ": " << whole.error;

    sim::Simulation simulation(simtest::entry(), settings);
    simulation.set_up();
    sim::Trace trace(simulation.plan().sample_count());
    for (size_t i = 0; i < c.ends.size(); ++i) {
      simulation.run(&trace, c.ends[i]);
      EXPECT_EQ(static_cast<long>(trace.rows().size()), c.samples_after[i])
          << c.name << " piece " << i;
      EXPECT_FALSE(simulation.finished()) << c.name << " piece " << i;
      if (!trace.rows().empty()) {  // the state is that of the last sample
        EXPECT_EQ(simulation.integrator_state().time, trace.rows().back().t) << c.name;
      }
    }
    simulation.run(&trace);
    EXPECT_TRUE(simulation.finished()) << c.name;
    simulation.run(&trace);  // a finished run records nothing more
    ASSERT_EQ(trace.rows().size(), whole.rows.size()) << c.name;
    for (size_t k = 0; k < whole.rows.size(); ++k)
      ASSERT_TRUE(same_bits(trace.rows()[k], whole.rows[k])) << c.name << " sample " << k;
    simulation.terminate();
  }
}

TEST(RunInPieces, ABlockErrorKeepsTheLibrarysIdentifierAndMessage) {
  sim::RunSettings settings;
  settings.stop_time = 0.01;
  settings.q0 = {NAN, 0, 0};
  sim::Simulation simulation(simtest::entry(), settings);
  simulation.set_up();
  sim::Trace trace(1);
  try {
    simulation.run(&trace, 0.005);
    FAIL() << "a NaN start pose ran";
  } catch (const sim::Error& e) {
    EXPECT_EQ(e.kind(), sim::Error::kSimulation);
    EXPECT_EQ(e.identifier(), "Coder:MATLAB:svd_matrixWithNaNInf");
    EXPECT_EQ(e.library_message(), "SVD of a matrix containing NaN or Inf is not supported.");
    EXPECT_EQ(std::string(e.what()),
              "simulation stopped at t = 0 (step 0, outputs): block Varnholt/Resolved rate "
              "(outputs): Coder:MATLAB:svd_matrixWithNaNInf: SVD of a matrix containing NaN or "
              "Inf is not supported.");
  }
  simulation.terminate();
}

TEST(LibraryMessage, SplitsOnlyAWholeIdentifier) {
  struct Case {
    const char* text;
    const char* identifier;
    const char* message;
  };
  const Case cases[] = {
      {"Coder:toolbox:sqrt_domainError: Domain error.", "Coder:toolbox:sqrt_domainError",
       "Domain error."},
      {"a:b: c: d", "a:b", "c: d"},
      // One part is no identifier; nor is a part that is empty or starts with a digit.
      {"Stateflow: something failed", "", "Stateflow: something failed"},
      {"a::b: x", "", "a::b: x"},
      {"a:9b: x", "", "a:9b: x"},
      {"a b:c: x", "", "a b:c: x"},
      {"no identifier at all", "", "no identifier at all"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const sim::LibraryMessage m = sim::split_library_message(c.text);
    EXPECT_EQ(m.identifier, c.identifier) << c.text;
    EXPECT_EQ(m.message, c.message) << c.text;
  }
}

}  // namespace
