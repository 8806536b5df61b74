// Ctrl-C during a long call of the module (a run, a block's rows), on the
// main thread, as Python's own disposition of SIGINT says: with Python's
// default handler the call stops at its next sample or row and raises
// KeyboardInterrupt; with SIGINT ignored (or left to the system) nothing is
// installed and the call goes on; with a user's handler the call stops, the
// handler is called with the GIL, and the call goes on unless it raises.
//
// While the GIL is let go Python's own C handler would only note the signal
// for later, so the call installs the simulator's stop request in its place
// and puts Python's back after.
#pragma once

#include <pybind11/pybind11.h>
#include <signal.h>

namespace pyvarnholt {

namespace py = pybind11;

class InterruptRule {
 public:
  // With the GIL held; off the main thread Ctrl-C is none of the call's business.
  InterruptRule();

  // While armed (with the engine lock held, so that an interrupt stops this
  // call, not another thread's), SIGINT requests the simulator's stop.
  class Armed {
   public:
    explicit Armed(const InterruptRule& rule);
    ~Armed();
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

   private:
    bool installed_ = false;
    struct sigaction previous_ {};
  };

  // After the call stopped by an interrupt, with the GIL held: true when it
  // is to go on (the user's handler returned); false when it is to raise
  // KeyboardInterrupt. The user's handler's own exception propagates.
  bool go_on_after_interrupt() const;

 private:
  enum class Mode { kNone, kStop, kUserHandler };
  Mode mode_ = Mode::kNone;
  py::object handler_;
};

}  // namespace pyvarnholt
