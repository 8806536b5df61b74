// What the cycle programs (fmu_cycle, fmu3_cycle) and the tests that run
// them share: their arguments, and the rows they print as CSV with 17
// significant digits, which read back to the same doubles.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fmu/simulator_trace.h"

namespace fmutest {

//   cs|me STEPS [--save FILE] [--restore FILE] [--fmu FILE]
struct CycleArguments {
  bool co_simulation = false;
  long steps = 0;
  std::string save, restore, fmu;
};
// False for a first word that is neither interface, or too few words.
inline bool parse_cycle_arguments(int argc, char** argv, CycleArguments* out) {
  if (argc < 3 || (std::strcmp(argv[1], "cs") != 0 && std::strcmp(argv[1], "me") != 0))
    return false;
  out->co_simulation = std::strcmp(argv[1], "cs") == 0;
  out->steps = std::atol(argv[2]);
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--save") == 0) out->save = argv[i + 1];
    if (std::strcmp(argv[i], "--restore") == 0) out->restore = argv[i + 1];
    if (std::strcmp(argv[i], "--fmu") == 0) out->fmu = argv[i + 1];
  }
  return true;
}

inline void print_csv_row(const Row& row) {
  for (size_t i = 0; i < row.size(); ++i) std::printf(i ? ",%.17g" : "%.17g", row[i]);
  std::printf("\n");
}

inline std::vector<Row> csv_rows(const std::vector<std::string>& lines) {
  std::vector<Row> rows;
  for (const std::string& line : lines) {
    Row row;
    for (size_t at = 0; at <= line.size();) {
      size_t comma = line.find(',', at);
      if (comma == std::string::npos) comma = line.size();
      row.push_back(std::strtod(line.substr(at, comma - at).c_str(), nullptr));
      at = comma + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace fmutest
