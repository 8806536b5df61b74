// Ctrl-C during a long call, as Python's disposition of SIGINT says.
#include "python/core/interrupt.h"

#include "sim/engine/simulation.h"

namespace pyvarnholt {

namespace {

// Reads Python's SIGINT handler once, when the rule is built, and lets Armed swap in a handler
// that only requests a stop. Off the main thread the mode stays kNone, so nothing is installed and
// no interrupt is absorbed.
bool on_main_thread() {
  py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

InterruptRule::InterruptRule() {
  if (!on_main_thread()) return;
  py::module_ signal_module = py::module_::import("signal");
  py::object handler = signal_module.attr("getsignal")(SIGINT);
  if (handler.is(signal_module.attr("default_int_handler"))) {
    mode_ = Mode::kStop;
  } else if (!handler.is_none() && !handler.equal(signal_module.attr("SIG_IGN")) &&
             !handler.equal(signal_module.attr("SIG_DFL"))) {
    mode_ = Mode::kUserHandler;
    handler_ = handler;
  }
}

InterruptRule::Armed::Armed(const InterruptRule& rule) {
  if (rule.mode_ == Mode::kNone) return;
  // Cleared before the handler goes in, so an old request cannot stop this call and a new one is
  // not lost.
  sim::clear_stop_request();
  struct sigaction action {};
  action.sa_handler = [](int) { sim::request_stop(); };
  sigemptyset(&action.sa_mask);
  installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

InterruptRule::Armed::~Armed() {
  if (!installed_) return;
  // Put back before the clearing: in the other order a SIGINT between the two would leave its
  // request behind.
  sigaction(SIGINT, &previous_, nullptr);
  sim::clear_stop_request();
}

bool InterruptRule::go_on_after_interrupt() const {
  if (mode_ != Mode::kUserHandler) return false;
  handler_(SIGINT, py::none());
  return true;
}

}  // namespace pyvarnholt
