// A long run's trace in bounded memory: the scratch file of its columns reads
// back every value where it was recorded, across its blocks; trace.mat is
// written from it in parts, laid out byte for byte as libmatio lays out the
// same variables; --no-mat writes only the CSV.
#include <gtest/gtest.h>
#include <matio.h>

#include <cmath>
#include <cstring>

#include "sim/engine/error.h"
#include "sim/files/mat_file_check.h"
#include "sim/files/trace_mat.h"
#include "sim/files/trace_spool.h"
#include "tests/sim/sim_support.h"

namespace {

// Rows whose every value tells its row and column apart.
std::vector<sim::TraceRow> numbered_rows(size_t n) {
  std::vector<sim::TraceRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    double v[sim::kTraceColumns];
    for (int c = 0; c < sim::kTraceColumns; ++c) v[c] = static_cast<double>(i) + c / 16.0;
    rows[i] = {
        v[0], {v[1], v[2], v[3]}, {v[4], v[5], v[6]}, {v[7], v[8], v[9]}, {v[10], v[11], v[12]},
        v[13]};
  }
  if (n > 0) rows[0].error = NAN;  // bits, not values: a NaN goes through as it is
  return rows;
}

// The same variables written by libmatio itself.
void write_with_libmatio(const std::string& path, const std::vector<sim::TraceRow>& rows) {
  mat_t* mat = Mat_CreateVer(path.c_str(), nullptr, MAT_FT_MAT5);
  ASSERT_NE(mat, nullptr);
  const struct {
    const char* name;
    int first, width;
  } signals[] = {{"t", 0, 1}, {"q", 1, 3},      {"qdot", 4, 3},
                 {"p", 7, 3}, {"p_ref", 10, 3}, {"tracking_error", 13, 1}};
  const sim::RowColumns columns(rows);
  for (const auto& s : signals) {
    std::vector<double> data(rows.size() * s.width);
    for (int c = 0; c < s.width; ++c)
      columns.read(s.first + c, 0, rows.size(), data.data() + c * rows.size());
    size_t dims[2] = {rows.size(), static_cast<size_t>(s.width)};
    matvar_t* v = Mat_VarCreate(s.name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims,
                                rows.empty() ? nullptr : data.data(), 0);
    ASSERT_EQ(Mat_VarWrite(mat, v, MAT_COMPRESSION_NONE), 0);
    Mat_VarFree(v);
  }
  Mat_Close(mat);
}

// A file's bytes after its 128-byte header (whose text names the writer and
// the time).
std::string after_header(const std::string& path) { return simtest::read_file(path).substr(128); }

TEST(TraceMat, IsLaidOutAsLibmatioLaysOutTheSameVariables) {
  simtest::ScratchDir dir;
  for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{250}}) {
    const std::vector<sim::TraceRow> rows = numbered_rows(n);
    sim::write_trace_mat(dir / "ours.mat", rows);
    write_with_libmatio(dir / "libmatio.mat", rows);
    EXPECT_EQ(after_header(dir / "ours.mat"), after_header(dir / "libmatio.mat")) << n << " rows";
    const std::string header = simtest::read_file(dir / "ours.mat").substr(0, 128);
    EXPECT_EQ(header.substr(0, 19), "MATLAB 5.0 MAT-file") << n;
    EXPECT_EQ(header.substr(124), std::string("\x00\x01IM", 4)) << n;
    std::string why;
    EXPECT_TRUE(sim::check_mat_file(dir / "ours.mat", &why)) << n << ": " << why;
  }
}

TEST(TraceSpool, ReadsBackEveryValueAcrossItsBlocksAndLeavesNothing) {
  simtest::ScratchDir dir;
  // Two full blocks and part of a third.
  const std::vector<sim::TraceRow> rows = numbered_rows(2 * 8192 + 1234);
  {
    sim::TraceSpool spool(dir.path(), dir / "trace.mat");
    EXPECT_THROW(spool.read(0, 0, 1, nullptr), sim::Error);  // not ended yet
    for (const sim::TraceRow& r : rows) spool.write(r);
    spool.end();
    ASSERT_EQ(spool.rows(), rows.size());
    const sim::RowColumns expected(rows);
    // Spans that start, end and cross blocks anywhere.
    const struct {
      size_t first, count;
    } spans[] = {{0, rows.size()}, {8191, 2}, {8000, 9000}, {16383, 1235}, {rows.size() - 1, 1}};
    for (const auto& s : spans)
      for (int c = 0; c < sim::kTraceColumns; ++c) {
        std::vector<double> got(s.count), want(s.count);
        spool.read(c, s.first, s.count, got.data());
        expected.read(c, s.first, s.count, want.data());
        ASSERT_EQ(std::memcmp(got.data(), want.data(), s.count * sizeof(double)), 0)
            << "column " << c << " from row " << s.first;
      }
    // The MAT file made from it is the one made from the rows in memory.
    sim::prepare_trace_mat(dir / "from-spool.mat", spool)->rename_into_place();
    sim::write_trace_mat(dir / "from-rows.mat", rows);
    EXPECT_EQ(after_header(dir / "from-spool.mat"), after_header(dir / "from-rows.mat"));
    EXPECT_EQ(simtest::hidden_entries(dir.path()).size(), 1u);  // the scratch file, while it lives
  }
  EXPECT_TRUE(simtest::hidden_entries(dir.path()).empty());
}

// The longest run the options allow (10^7 samples) fits a MAT file; one past
// the format's 4 GiB a variable is refused with what to do instead.
TEST(TraceMat, ATraceTooLongForTheFormatIsRefused) {
  std::string why;
  EXPECT_TRUE(sim::trace_fits_mat_file(10'000'000, &why)) << why;
  EXPECT_FALSE(sim::trace_fits_mat_file(200'000'000, &why));
  EXPECT_NE(why.find("--no-mat"), std::string::npos) << why;
}

TEST(NoMat, WritesOnlyTheCsvAndRemovesAnEarlierRunsMatFile) {
  simtest::ScratchDir dir;
  const std::string out = dir / "out";
  ASSERT_EQ(simtest::run_program({"simulate", "--stop-time", "0.01", "--no-plot", "--out", out})
                .exit_code,
            0);
  ASSERT_TRUE(simtest::exists(out + "/trace.mat"));
  const simtest::ProgramRun run = simtest::run_program(
      {"simulate", "--stop-time", "0.02", "--no-plot", "--no-mat", "--out", out});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("MAT file: none (--no-mat); the older " + out + "/trace.mat was removed"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(simtest::exists(out + "/trace.mat"));
  EXPECT_EQ(simtest::lines_of(simtest::read_file(out + "/trace.csv")).size(), 22u);
  EXPECT_TRUE(simtest::hidden_entries(out).empty());
}

}  // namespace
