// The simulator's trace to compare the FMU with: `varnholt simulate` run as a
// user runs it, its trace.csv read back (17 significant digits: every number
// reads back to the very double that was written).
#pragma once

#include <string>
#include <vector>

namespace fmutest {

using Row = std::vector<double>;

// Runs `varnholt simulate --no-plot` with `args`; fails the test when it fails.
std::vector<Row> simulator_trace(const std::vector<std::string>& args = {});

// Equal to the last bit, NaN and the sign of zero included. Empty when equal,
// else the first column that differs with both values.
std::string bit_difference(const Row& fmu, const Row& simulator);

}  // namespace fmutest
