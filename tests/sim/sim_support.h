// What the simulator's tests share: the loaded model library, running the loop
// in-process, running the varnholt program, reading CSV traces, scratch dirs.
#pragma once

#include <string>
#include <vector>

#include "host/host_session.h"
#include "sim/simulation.h"
#include "sim/trace.h"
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
                               const std::string& stdout_file = "", const std::string& stdin_file = "");

bool exists(const std::string& path);

}  // namespace simtest
