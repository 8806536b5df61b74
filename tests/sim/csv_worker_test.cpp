// The CSV trace is written by a worker thread: rows reach it in blocks
// through a fixed ring (every row, in order, whatever the sizes; a worker
// that stops never leaves the recorder waiting), the file holds exactly the
// lines of the rows, and a write that fails stops the run soon after, with
// nothing left behind.
#include <gtest/gtest.h>

#include <thread>

#include "sim/files/row_handover.h"
#include "tests/sim/sim_support.h"

namespace {

sim::TraceRow row_number(std::size_t i) {
  sim::TraceRow r{};
  r.t = static_cast<double>(i);
  return r;
}

TEST(RowHandover, EveryRowReachesTheWorkerInOrder) {
  const struct {
    std::size_t blocks, rows_per_block, rows;
  } cases[] = {
      {4, 256, 0},    {4, 256, 1}, {4, 256, 256}, {4, 256, 257},
      {4, 256, 6285}, {1, 1, 50},  {2, 3, 100},   {1, 7, 7},
  };
  for (const auto& c : cases) {
    sim::RowHandover handover(c.blocks, c.rows_per_block);
    std::vector<double> seen;
    std::thread worker([&] {
      std::size_t count = 0;
      while (const sim::TraceRow* rows = handover.next(&count)) {
        for (std::size_t i = 0; i < count; ++i) seen.push_back(rows[i].t);
        handover.done();
      }
    });
    for (std::size_t i = 0; i < c.rows; ++i) ASSERT_TRUE(handover.add(row_number(i)));
    handover.close();
    worker.join();
    ASSERT_EQ(seen.size(), c.rows) << c.blocks << "x" << c.rows_per_block;
    for (std::size_t i = 0; i < c.rows; ++i) ASSERT_EQ(seen[i], static_cast<double>(i)) << i;
  }
}

TEST(RowHandover, AWorkerThatStopsNeverLeavesTheRecorderWaiting) {
  // Two blocks of two rows: the recorder fills both and would wait for the
  // first to be read, but the worker stops after taking it.
  sim::RowHandover handover(2, 2);
  std::thread worker([&] {
    std::size_t count = 0;
    if (handover.next(&count)) handover.stop();
  });
  bool refused = false;
  for (std::size_t i = 0; i < 1000 && !refused; ++i) refused = !handover.add(row_number(i));
  worker.join();
  EXPECT_TRUE(refused);
  std::size_t count = 0;
  EXPECT_EQ(handover.next(&count), nullptr);
}

TEST(CsvWorker, TheFileHoldsTheLinesOfEveryRowInOrder) {
  for (const std::size_t rows : {0u, 1u, 255u, 256u, 1025u, 3000u}) {
    simtest::ScratchDir dir;
    std::string expected = std::string(sim::kTraceCsvHeader) + "\n";
    {
      sim::CsvTraceWriter csv(dir / "t.csv");
      for (std::size_t i = 0; i < rows; ++i) {
        sim::TraceRow r = row_number(i);
        r.error = 1.0 / static_cast<double>(i + 3);
        csv.write(r);
        char line[sim::kCsvLineMax];
        expected.append(line, static_cast<size_t>(sim::format_csv_line(r, line)));
      }
      csv.commit();
    }
    EXPECT_EQ(simtest::read_file(dir / "t.csv"), expected) << rows << " rows";
    EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty());
  }
}

TEST(CsvWorker, AWriteThatFailsStopsTheRunAndLeavesNothing) {
  // The default run writes about 1.7 MB of CSV: a limit far below it fails
  // the worker's writes while the model still runs.
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  const simtest::ProgramRun run =
      simtest::run_program_limited({"simulate", "--no-plot", "--out", out}, 200000);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write " + out + "/trace.csv: File too large"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("simulation error"), std::string::npos) << run.err;
  EXPECT_FALSE(simtest::exists(out + "/trace.csv"));
  EXPECT_FALSE(simtest::exists(out + "/trace.mat"));
  EXPECT_TRUE(simtest::hidden_entries(out).empty());
}

}  // namespace
