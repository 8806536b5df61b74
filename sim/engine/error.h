// The simulator's one failure type: what went wrong and which kind of failure
// it is, so that the program can choose its exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace sim {

class Error : public std::runtime_error {
 public:
  enum Kind {
    kSimulation,   // a block's error status or a MATLAB error inside a block call
    kInput,        // a file given to the simulator that it refuses (state file)
    kIo,           // the file system failed
    kInterrupted,  // the user stopped the run (request_stop)
  };
  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  // A block's error, with what the library said apart from where it happened:
  // its message identifier ("Coder:MATLAB:svd_NoConvergence"; empty when the
  // error had none) and its message without the identifier.
  Error(Kind kind, const std::string& message, const std::string& identifier,
        const std::string& library_message)
      : std::runtime_error(message), kind_(kind), identifier_(identifier),
        library_message_(library_message) {}
  Kind kind() const { return kind_; }
  const std::string& identifier() const { return identifier_; }
  const std::string& library_message() const { return library_message_; }
  // The same error, its message preceded by `where`.
  Error with_context(const std::string& where) const {
    return Error(kind_, where + what(), identifier_, library_message_);
  }

 private:
  Kind kind_;
  std::string identifier_, library_message_;
};

}  // namespace sim
