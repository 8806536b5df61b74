// varnholt.query: one command call of the model library, as `varnholt query`
// makes it, its answer as Python values.
#include "python/core/query.h"

#include <memory>
#include <string>
#include <vector>

#include "python/core/engine.h"
#include "python/core/settings.h"
#include "python/core/values.h"
#include "sim/engine/block.h"
#include "sim/engine/quoted_text.h"

namespace pyvarnholt {

namespace {

// What the argument becomes: text for str, a double for a real number.
struct Argument {
  bool text;
  std::string value;
  double number;
};

// Argument `position` (from 1, as the command line counts them).
Argument argument(py::handle a, std::size_t position) {
  const std::string what = "query: argument " + std::to_string(position);
  if (PyUnicode_Check(a.ptr())) return {true, c_text(a, what), 0};
  if (is_real_number(a)) {
    if (const std::optional<double> v = double_of(a)) return {false, {}, *v};
    if (PyLong_Check(a.ptr()))
      throw py::value_error(what + ": " + sim::quoted(display_text(a)) +
                            " is out of the range of a double");
  }
  throw py::type_error(what + " is text or a number, not " +
                       display_text(py::type::handle_of(a).attr("__name__")));
}

}  // namespace

py::object query(py::args args) {
  if (args.empty()) throw py::value_error("no command given");
  std::vector<Argument> call;
  for (py::handle a : args) call.push_back(argument(a, call.size() + 1));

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
