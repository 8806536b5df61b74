// Running a helper program (gnuplot) as a child process: no shell, text fed to
// its standard input in parts while the caller works on, its standard output
// discarded, its messages kept. One body per platform (child_process_posix.cpp).
#pragma once

#include <string>

namespace platform {

struct ChildOutcome {
  bool started = false;    // false: `not_found` or `error` says why
  bool not_found = false;  // the program is not installed
  bool succeeded = false;  // it read all of its input and exited with 0
  std::string error;       // why it could not be started
  std::string messages;    // what it wrote on standard error (at most 16 KiB)
};

// A child that runs from start() until finish(). It has a process group of its
// own, so that an interrupt typed at the terminal stops the run, not the child:
// the run then still finishes its files. Destroyed before finish(), the child
// is killed and waited for.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` (searched in PATH) in the directory `dir`. Gives false,
  // with outcome() saying why, when it could not be started.
  bool start(const char* program, const std::string& dir);
  // Feeds `text` to the child's input, reading its messages meanwhile so that
  // neither side waits for the other. Gives false once the child has stopped
  // reading (it exited or failed); later sends are dropped.
  bool send(const std::string& text);
  // Ends the input, waits for the child and gives the outcome.
  const ChildOutcome& finish();
  const ChildOutcome& outcome() const { return outcome_; }

 private:
  void read_messages(bool until_end);
  void close_input();

  ChildOutcome outcome_;
  int pid_ = -1;
  int input_ = -1;     // our end of the child's standard input
  int messages_ = -1;  // our end of its standard error
  bool input_ok_ = true;
};

}  // namespace platform
