// Running the simulator and reading its CSV trace.
#include "tests/fmu/simulator_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/fmu/importer.h"
#include "tests/support/programs.h"

namespace fmutest {

// Runs the simulator as a child process writing into a scratch directory, then turns each line of
// its trace.csv after the header into a Row of doubles. bit_difference compares such a row with
// one from the FMU, column by column.
std::vector<Row> simulator_trace(const std::vector<std::string>& args) {
  testsupport::ScratchDir dir;
  std::vector<std::string> argv{VARNHOLT_PROGRAM_PATH, "simulate", "--no-plot", "--out",
                                dir.path()};
  argv.insert(argv.end(), args.begin(), args.end());
  const testsupport::ProgramRun run = testsupport::run_argv(argv);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<Row> rows;
  const std::vector<std::string> lines =
      testsupport::lines_of(testsupport::read_file(dir / "trace.csv"));
  for (size_t i = 1; i < lines.size(); ++i) {  // after the header
    Row row;
    std::stringstream fields(lines[i]);
    for (std::string f; std::getline(fields, f, ',');)
      row.push_back(std::strtod(f.c_str(), nullptr));
    // A line with a field too few or too many fails the test but is still returned.
    EXPECT_EQ(row.size(), kTraceWidth) << lines[i];
    rows.push_back(row);
  }
  return rows;
}

std::string bit_difference(const Row& fmu, const Row& simulator) {
  // Checked first, so that indexing both rows by the same i stays in range.
  if (fmu.size() != simulator.size()) return "rows of different widths";
  for (size_t i = 0; i < fmu.size(); ++i) {
    if (std::memcmp(&fmu[i], &simulator[i], sizeof(double)) == 0) continue;
    char text[160];
    // 17 significant digits tell any two different finite doubles apart, even when they differ
    // only in the last bit.
    std::snprintf(text, sizeof text, "%s: FMU %.17g, simulator %.17g", kTraceColumns[i], fmu[i],
                  simulator[i]);
    return text;
  }
  return {};
}

}  // namespace fmutest
