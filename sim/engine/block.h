// One block instance of the model library, driven through mexFunction the way
// the platform drives it: method by method, checking after every call for a
// MATLAB error or an error status set by the block.
#pragma once

#include <memory>
#include <string>

#include "host/runtime/host_session.h"

namespace sim {

struct MxDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using MxPtr = std::unique_ptr<mxArray, MxDeleter>;

class Block {
 public:
  // A block of `chart` at `path`, first sample time inherited (-1). Nothing is
  // called yet.
  Block(host::MexFunction entry, int chart, const std::string& path);
  ~Block();  // terminates the block when it was set up and not terminated
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Set work widths (111), start (117), initialize conditions (102).
  void set_up();
  // Outputs (104) at time t in a major or minor time step. Allocates nothing.
  void outputs(double t, bool major_time_step);
  // Simulation state through methods 144 and 145 (the library's own value).
  MxPtr get_state();
  void set_state(const mxArray* value);
  // Terminate (107); safe to call more than once and after a failed set-up.
  // Gives the error of the terminate call, empty when it went well.
  std::string terminate();

  double* input(int port) { return record_->inputs[port].data(); }
  double output(int port, int element = 0) const { return record_->outputs[port][element]; }
  SimBlock* record() { return record_.get(); }
  const std::string& path() const { return record_->path; }
  int chart() const { return record_->chart; }

 private:
  void call(int method_code);
  // Throws a simulation error for a failed call or a set error status.
  void check(const host::MexOutcome& outcome, int method_code);

  host::MexFunction entry_;
  std::unique_ptr<SimBlock, void (*)(SimBlock*)> record_;
  bool needs_terminate_ = false;
};

// A block's error status split into the message identifier the runtime put
// before it ("Coder:MATLAB:svd_NoConvergence: ...") and the message; an error
// without an identifier gives an empty one and the whole text.
struct LibraryMessage {
  std::string identifier, message;
};
LibraryMessage split_library_message(const std::string& error_status);

// The host's name of a method code, for messages ("outputs", "start", ...).
const char* method_name(int method_code);

}  // namespace sim
