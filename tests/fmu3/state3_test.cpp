// A state of the 3.0 FMU saved at t = 3 and restored into a fresh instance in
// another process (fmu3_cycle) goes on as the run made in one go, to the last
// bit, for both interfaces: the serialized bytes carry everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/fmu/cycle_rows.h"
#include "tests/fmu/importer.h"
#include "tests/fmu/simulator_trace.h"
#include "tests/fmu3/fmu3_test_support.h"
#include "tests/support/programs.h"

namespace {

using fmutest::Row;
using fmutest3::Instance;
using fmutest3::Interface;

constexpr double kStop = 4.0;
constexpr long kSplit = 300;  // communication points of 0.01 s: t = 3
constexpr long kMore = 50;    // the other process's

// The rows at communication points from + 1 .. to (0.01 s apart): the FMU's
// own steps in co-simulation, the importer's RK4 at 1e-3 in model exchange.
std::vector<Row> run(Instance* fmu, Interface type, long from, long to) {
  std::vector<Row> rows;
  if (type == Interface::kCoSimulation) {
    for (long k = from; k < to; ++k) {
      fmi3Boolean event, terminate, early;
      double last;
      EXPECT_EQ(
          fmu->api().fmi3DoStep(fmu->c(), k * 0.01, 0.01, true, &event, &terminate, &early, &last),
          fmi3OK)
          << fmu->log_text();
      rows.push_back(fmutest3::trace_row(fmu));
    }
    return rows;
  }
  fmutest3::MeRk4 rk4(fmu, static_cast<double>(10 * from) * 1e-3);
  for (long n = 10 * from; n < 10 * to; ++n) {
    EXPECT_EQ(rk4.step(1e-3, static_cast<double>(n + 1) * 1e-3), fmi3OK) << fmu->log_text();
    if ((n + 1) % 10 == 0) rows.push_back(rk4.row());
  }
  return rows;
}

TEST(Fmu3State, RestoredInAnotherProcessTheRunContinuesBitForBit) {
  for (Interface type : {Interface::kCoSimulation, Interface::kModelExchange}) {
    const bool cs = type == Interface::kCoSimulation;
    const std::string what = cs ? "co-simulation" : "model exchange";
    // One run to t = 3.5 that saves its state at t = 3 on the way (taking a
    // state changes nothing in the instance).
    Instance first(type);
    ASSERT_EQ(first.start({}, kStop), fmi3OK) << first.log_text();
    if (!cs) {
      ASSERT_EQ(fmutest3::enter_continuous_time(&first), fmi3OK) << first.log_text();
    }
    const std::vector<Row> to_split = run(&first, type, 0, kSplit);
    testsupport::ScratchDir dir;
    std::ofstream(dir / "state", std::ios::binary) << first.serialized_state();
    const std::vector<Row> after_split = run(&first, type, kSplit, kSplit + kMore);

    const testsupport::ProgramRun other =
        testsupport::run_argv({VARNHOLT_FMU3_CYCLE_PATH, cs ? "cs" : "me", std::to_string(kMore),
                               "--restore", dir / "state"});
    ASSERT_EQ(other.exit_code, 0) << what << "\n" << other.err;
    EXPECT_EQ(other.err, "") << what << ": nothing is printed beside the rows";
    const std::vector<Row> rows = fmutest::csv_rows(testsupport::lines_of(other.out));
    // Its first row is the restored point itself, t = 3: the row at 3 here.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMore + 1)) << what;
    EXPECT_EQ(rows[0][0], 3.0) << what;
    ASSERT_EQ(fmutest::bit_difference(rows[0], to_split.back()), "") << what;
    for (size_t i = 1; i < rows.size(); ++i)
      ASSERT_EQ(fmutest::bit_difference(rows[i], after_split[i - 1]), "") << what << ", row " << i;
  }
}

}  // namespace
