// Loading the model library once, the engine lock, and simulator errors as
// Python exceptions.
#include "python/core/engine.h"

namespace pyvarnholt {

// The static is assigned only after a successful open, so a failed load throws kIo and the next
// call tries again.
host::MexFunction entry() {
  // Never closed: a library the platform has locked stays loaded, and the
  // process ends before anything could need it closed.
  static host::ModelLibrary* library = nullptr;
  if (library == nullptr) {
    auto* opened = new host::ModelLibrary;
    const std::string path = host::ModelLibrary::default_path();
    std::string why;
    if (!opened->open(path, &why)) {
      delete opened;
      throw sim::Error(sim::Error::kIo, "cannot load the model library " + path + ": " + why);
    }
    library = opened;
  }
  return library->entry();
}

// The caller must hold the GIL. It is given up while waiting, so a thread that holds the engine
// lock and needs the GIL can finish; it is retaken after the lock is won.
EngineLock lock_engine() {
  py::gil_scoped_release release;
  return EngineLock(host::engine_lock());
}

py::object block_error(const std::string& text, const std::string& identifier,
                       const std::string& message) {
  return py::module_::import("varnholt._errors").attr("BlockError")(text, identifier, message);
}

void set_python_error(const sim::Error& e) {
  switch (e.kind()) {
    case sim::Error::kSimulation: {
      py::object error = block_error(e.what(), e.identifier(), e.library_message());
      // Raised under the instance's own type, so Python receives this very object with its
      // identifier and message.
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
      return;
    }
    case sim::Error::kInput:
      PyErr_SetString(PyExc_ValueError, e.what());
      return;
    case sim::Error::kIo:
      PyErr_SetString(PyExc_OSError, e.what());
      return;
    case sim::Error::kInterrupted:
      PyErr_SetString(PyExc_KeyboardInterrupt, e.what());
      return;
  }
  // Reached only by a kind without a case above.
  PyErr_SetString(PyExc_RuntimeError, e.what());
}

void raise_error(const sim::Error& e) {
  set_python_error(e);
  // Captures the Python error that is set at this moment, so set_python_error must run first.
  throw py::error_already_set();
}

void register_error_translation() {
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // Any other exception type leaves the lambda, and pybind11 offers it to the next translator.
      if (p) std::rethrow_exception(p);
    } catch (const sim::Error& e) {
      set_python_error(e);
    }
  });
}

}  // namespace pyvarnholt
