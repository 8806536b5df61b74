// What the simulator's tests share: the loaded model library, running the loop
// in-process, running the varnholt program, reading CSV traces, scratch dirs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"
#include "sim/engine/simulation.h"
#include "sim/files/trace.h"
#include "tests/support/programs.h"

namespace simtest {

// The built model library, loaded once for the test program.
host::MexFunction entry();

// A whole run in-process; `error` gets a simulation error's text.
struct LoopRun {
  std::vector<sim::TraceRow> rows;
  std::string error;
};
LoopRun run_loop(const sim::RunSettings& settings);

using testsupport::hidden_entries;
using testsupport::lines_of;
using testsupport::on_path;
using testsupport::ProgramRun;
using testsupport::read_file;
using testsupport::run_argv;
using testsupport::ScratchDir;

// The varnholt program, run without a shell.
ProgramRun run_program(const std::vector<std::string>& args, const std::string& cwd = "");

// The varnholt program under a file-size limit (testsupport::run_argv_limited).
ProgramRun run_program_limited(const std::vector<std::string>& args, long max_file_bytes,
                               const std::string& stdout_file = "",
                               const std::string& stdin_file = "");

// A varnholt process left running: its standard output is dropped, its
// standard error goes to a file; killed and waited for when the object goes.
class Background {
 public:
  // `own_group`: in a process group of its own, as a shell runs a command, so
  // that signal_group() reaches it as a key typed at the terminal would.
  Background(std::vector<std::string> args, const std::string& err_path, bool own_group = false);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  bool running();
  // Waits until a temporary of `name` is being written in `dir`, and has
  // at least `bytes` in it; false when the process ended first.
  bool writing(const std::string& dir, const std::string& name, std::uintmax_t bytes = 0);
  void signal(int sig);
  void signal_group(int sig);
  // The exit code, or 128 + the signal that ended it.
  int wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

bool exists(const std::string& path);

}  // namespace simtest
