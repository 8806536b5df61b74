// The model library a Python process drives, and the rule for reaching it:
// the library and the host keep process-wide state (the machine, the runtime's
// error trap, the debugger's registry) and serve one caller at a time, so
// every call that reaches the library holds the engine lock, which is the
// host library's own (host/runtime/engine_lock.h): the FMU's instances that the
// dynamic loader gives the same host (its shared mode, or past its own copies)
// take turns with this module on it. Long calls let go of the GIL first:
// other Python threads run meanwhile, and a second thread that simulates
// waits for the first.
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>
#include <utility>

#include "host/runtime/engine_lock.h"
#include "host/runtime/host_session.h"
#include "sim/engine/error.h"

namespace pyvarnholt {

namespace py = pybind11;

// The built model library (VARNHOLT_MODEL_LIBRARY overrides its path), opened
// on first use and kept for the life of the process. Call with the engine
// lock held. Throws an I/O error when it cannot be loaded.
host::MexFunction entry();

using EngineLock = std::unique_lock<std::recursive_mutex>;

// The engine lock, waited for without the GIL and held on return (with the
// GIL again). A holder may wait for the GIL: an FMU entry on the same host
// whose importer's logger is Python code.
EngineLock lock_engine();

// Runs `body` without the GIL and under the engine lock. The lock is let go
// before the GIL is taken back.
template <class Body>
auto with_engine(Body&& body) {
  py::gil_scoped_release release;
  std::lock_guard lock(host::engine_lock());
  return std::forward<Body>(body)();
}

// Raises the Python exception for a simulator error: a block's error as
// varnholt.BlockError, a refused input as ValueError, a file-system failure as
// OSError, an interrupted run as KeyboardInterrupt.
void set_python_error(const sim::Error& error);
[[noreturn]] void raise_error(const sim::Error& error);
// varnholt.BlockError(text, identifier, message).
py::object block_error(const std::string& text, const std::string& identifier,
                       const std::string& message);

// Installs the translation of sim::Error for every binding of the module.
void register_error_translation();

}  // namespace pyvarnholt
