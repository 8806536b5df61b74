// varnholt.query: one command call of the model library, as `varnholt query`
// makes it, its answer as Python values.
#include "python/core/query.h"

#include <memory>
#include <string>
#include <vector>

#include "python/core/engine.h"
#include "python/core/settings.h"
#include "python/core/values.h"
#include "sim/block.h"

namespace pyvarnholt {

namespace {

// What the argument becomes: text for str, a double for a real number.
struct Argument {
  bool text;
  std::string value;
  double number;
};

Argument argument(py::handle a) {
  if (PyUnicode_Check(a.ptr())) return {true, a.cast<std::string>(), 0};
  if (is_real_number(a)) return {false, {}, a.cast<double>()};
  throw py::type_error("query: an argument is text or a number, not " +
                       py::str(py::type::handle_of(a).attr("__name__")).cast<std::string>());
}

}  // namespace

py::object query(py::args args) {
  if (args.empty()) throw py::value_error("no command given");
  std::vector<Argument> call;
  for (py::handle a : args) call.push_back(argument(a));

  host::MexOutcome outcome;
  mxArray* answer = nullptr;
  with_engine([&] {
    std::vector<sim::MxPtr> owned;
    std::vector<const mxArray*> prhs;
    for (const Argument& a : call) {
      owned.emplace_back(a.text ? mxCreateString(a.value.c_str()) : mxCreateDoubleScalar(a.number));
      prhs.push_back(owned.back().get());
    }
    mxArray* plhs[1] = {nullptr};
    outcome = host::call_command(entry(), 1, plhs, static_cast<int>(prhs.size()), prhs.data());
    answer = plhs[0];
  });
  // Read without the lock (Python code may run meanwhile); freed under it.
  struct FreeUnderLock {
    mxArray* a;
    ~FreeUnderLock() {
      const EngineLock lock = lock_engine();
      mxDestroyArray(a);
    }
  } release{answer};
  if (!outcome.ok) {
    std::string text = outcome.error;
    if (!outcome.identifier.empty()) text += " (" + outcome.identifier + ")";
    py::object error = block_error(text, outcome.identifier, outcome.error);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
  }
  return to_python(answer);
}

}  // namespace pyvarnholt
