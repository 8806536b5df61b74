// The simulator's one failure type: what went wrong and which kind of failure
// it is, so that the program can choose its exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace sim {

class Error : public std::runtime_error {
 public:
  enum Kind {
    kSimulation,  // a block's error status or a MATLAB error inside a block call
    kInput,       // a file given to the simulator that it refuses (state file)
    kIo,          // the file system failed
    kInterrupted, // the user stopped the run (request_stop)
  };
  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace sim
