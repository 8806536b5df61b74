// What the simulator's tests share: the loaded model library, running the loop
// in-process, running the varnholt program, reading CSV traces, scratch dirs.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "sim/simulation.h"
#include "sim/trace.h"

namespace simtest {

// The built model library, loaded once for the test program.
host::MexFunction entry();

// A whole run in-process; `error` gets a simulation error's text.
struct LoopRun {
  std::vector<sim::TraceRow> rows;
  std::string error;
};
LoopRun run_loop(const sim::RunSettings& settings);

// The varnholt program, run without a shell.
struct ProgramRun {
  int exit_code = -1;
  std::string out, err;
};
ProgramRun run_program(const std::vector<std::string>& args, const std::string& cwd = "");
// Any program, found in PATH when its name has no '/'.
ProgramRun run_argv(const std::vector<std::string>& argv, const std::string& cwd = "");

// The varnholt program under a file-size limit of `max_file_bytes` (setrlimit
// RLIMIT_FSIZE, SIGXFSZ ignored: a write past it fails with EFBIG), its
// standard output and error read through pipes (no limit applies to them),
// or its standard output written to `stdout_file` when one is given (the
// limit then applies to it). Standard input comes from `stdin_file`, or is
// empty.
ProgramRun run_program_limited(const std::vector<std::string>& args, long max_file_bytes,
                               const std::string& stdout_file = "", const std::string& stdin_file = "");

// The names in `dir` that begin with a dot: temporaries left behind.
std::vector<std::string> hidden_entries(const std::string& dir);

// A fresh empty directory, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
bool exists(const std::string& path);
// The lines of a text file, each without its '\n'; `complete` tells whether
// the file ended in '\n'.
std::vector<std::string> lines_of(const std::string& text, bool* complete = nullptr);
// Finds `program` in PATH.
bool on_path(const std::string& program);

}  // namespace simtest
