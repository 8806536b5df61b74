// Running the built varnholt program as a user runs it: arguments, standard
// input, and what it writes and exits with.
#pragma once

#include <string>
#include <vector>

namespace cli_tools {

struct ProgramResult {
  int exit_code = -1;  // -1: killed by a signal
  std::string out, err;
};

// Runs varnholt with `args`, `input` on its standard input (not a terminal).
ProgramResult run_varnholt(const std::vector<std::string>& args, const std::string& input = "");
// Runs any program (found in PATH) the same way.
ProgramResult run_command(const std::vector<std::string>& argv, const std::string& input = "");

// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

// The numbers of a line of numbers (blank separated), read exactly.
std::vector<double> numbers_of(const std::string& line);

// A fresh empty directory for a test's files, removed with everything in it
// when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace cli_tools
