// Running a helper program (gnuplot) as a child process: no shell, a text on
// its standard input, its standard output discarded, its messages kept.
// One body per platform (child_process_posix.cpp).
#pragma once

#include <string>

namespace sim::platform {

struct ChildOutcome {
  bool started = false;    // false: `not_found` or `error` says why
  bool not_found = false;  // the program is not installed
  bool succeeded = false;  // it read all of its input and exited with 0
  std::string error;       // why it could not be started
  std::string messages;    // what it wrote on standard error (at most 16 KiB)
};

// Runs `program` (searched in PATH) in the directory `dir` with `input` on its
// standard input, and waits for it.
ChildOutcome run_child(const char* program, const std::string& dir, const std::string& input);

}  // namespace sim::platform
