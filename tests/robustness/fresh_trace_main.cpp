// The child of trace_in_fresh_process where there is no fork: loads the model
// library afresh, runs the short default simulation to the stop time given
// (as a hexadecimal float) and writes the trace's bytes to standard output.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/robustness/robustness_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fresh_trace STOP_TIME\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  host::ModelLibrary library;
  std::string error;
  if (!library.open(host::ModelLibrary::default_path(), &error)) {
    std::fprintf(stderr, "fresh_trace: %s\n", error.c_str());
    return 1;
  }
  const robustness::RunReport r =
      robustness::run_default_simulation(library.entry(), std::strtod(argv[1], nullptr));
  if (!r.completed) {
    std::fprintf(stderr, "fresh_trace: %s\n", r.error.c_str());
    return 1;
  }
  const std::size_t size = r.trace.size() * sizeof(sim::LoopSignals);
  if (std::fwrite(r.trace.data(), 1, size, stdout) != size || std::fflush(stdout) != 0) return 1;
  return 0;
}
