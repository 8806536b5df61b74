// Standard output, checked: every tool's answer goes there, and a write that
// fails (a full disk, /dev/full) must not pass for success. One body per
// platform (standard_output_posix.cpp).
#pragma once

namespace tools {

// Makes standard output remember why a write to it failed. Called once,
// before anything is written.
void watch_standard_output();

// True once a write to standard output has failed: a tool that writes as it
// reads stops reading.
bool standard_output_failed();

// Flushes standard output and gives the exit status: `status` when every write
// went out; otherwise kExitFailure, after "PROGRAM: cannot write standard
// output: REASON" on standard error. A reader that went away (a closed pipe,
// as with `| head`) ends the process quietly, as SIGPIPE ends Unix tools.
int finish_standard_output(int status, const char* program);

}  // namespace tools
