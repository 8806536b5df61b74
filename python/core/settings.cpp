// Checking a run's settings given from Python.
#include "python/core/settings.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/engine/quoted_text.h"
#include "sim/engine/setting_checks.h"

namespace pyvarnholt {

namespace {

// Turns Python objects into the simulator's settings, raising TypeError or ValueError for what it
// refuses. run_settings converts each argument (numbers through finite_number, the solver and the
// angles as text), gives it to the engine's check where it has one, and ends with plan_steps,
// which sees the settings together. The engine's checks return false and fill in a reason, which
// becomes the exception's message. bind_settings exposes the same checks without a run, along with
// parsers that read single values from text.
std::string text_of(py::handle v) { return display_text(v); }

// Seventeen significant digits let a double be read back unchanged, so an angle loses nothing on
// its way through text: 0.1 becomes 0.10000000000000001. The longest such text has 24 characters,
// which fits the buffer. NaN is written by hand because printf may give it a sign.
std::string exact_text(double v) {
  if (std::isnan(v)) return "nan";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

[[noreturn]] void refuse(const std::string& why) { throw py::value_error(why); }

bool is_real(py::handle v) { return is_real_number(v); }

}  // namespace

bool is_real_number(py::handle v) {
  // Python's bool is a subclass of int, so without this line True would pass the next test as the
  // number 1.
  if (PyBool_Check(v.ptr()) || PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr())) return false;
  return PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr()) || py::hasattr(v, "__float__");
}

std::optional<double> double_of(py::handle value) {
  const double v = PyFloat_AsDouble(value.ptr());
  // PyFloat_AsDouble returns -1.0 both for a failure and for a real -1, so only the pending Python
  // error tells them apart. It is cleared because the callers raise an error of their own, with
  // the setting's name in it.
  if (v == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return v;
}

std::string display_text(py::handle value) {
  py::str text = py::str(value);
  Py_ssize_t size = 0;
  std::string bytes;
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size)) {
    bytes.assign(utf8, static_cast<std::size_t>(size));
  } else {
    PyErr_Clear();
    bytes = text.attr("encode")("utf-8", "backslashreplace").cast<std::string>();
  }
  // A NUL would end the message where a C string is printed.
  std::string shown;
  for (char c : bytes) shown += c == '\0' ? std::string("\\x00") : std::string(1, c);
  return shown;
}

std::string c_text(py::handle text, const std::string& what) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (utf8 == nullptr) {
    // The pending error is cleared first because display_text() calls into Python again to build
    // the message.
    PyErr_Clear();
    refuse(what + ": " + sim::quoted(display_text(text)) +
           " is no UTF-8 text (it holds a lone surrogate)");
  }
  // The explicit size keeps an embedded NUL in the string. Built from the pointer alone, the
  // string would end there and the search below could not find it.
  const std::string bytes(utf8, static_cast<std::size_t>(size));
  if (bytes.find('\0') != std::string::npos)
    refuse(what + ": " + sim::quoted(display_text(text)) + " holds a NUL character");
  return bytes;
}

// Differs from finite_number in letting an infinity through, so only NaN is refused once the value
// has become a double.
double time_number(py::handle value, const char* name) {
  if (!is_real(value))
    throw py::type_error(std::string(name) + ": '" + text_of(value) + "' is not a number");
  const std::optional<double> v = double_of(value);
  // A number without a double is one of two cases: an int such as 10**400 has the right type but
  // is too large, a ValueError, while an array of several elements is of the wrong type, a
  // TypeError.
  if (!v) {
    if (PyLong_Check(value.ptr()))
      refuse(std::string(name) + ": " + sim::quoted(text_of(value)) +
             " is out of the range of a double");
    throw py::type_error(std::string(name) + ": '" + text_of(value) + "' is not a number");
  }
  if (std::isnan(*v)) refuse(std::string(name) + ": the time is NaN");
  return *v;
}

double finite_number(py::handle value, const char* name) {
  if (!is_real(value)) throw py::type_error(sim::not_a_finite_number(name, text_of(value)));
  const std::optional<double> v = double_of(value);
  // An int beyond the range of doubles is a bad value (as the program's
  // 1e400 is); what has no double at all is of the wrong type.
  if (!v && !PyLong_Check(value.ptr()))
    throw py::type_error(sim::not_a_finite_number(name, text_of(value)));
  // With the type errors thrown above, a missing double here can only be an int that is too large.
  // It is refused in the same words as an infinity or NaN.
  if (!v || !std::isfinite(*v)) refuse(sim::not_a_finite_number(name, text_of(value)));
  return *v;
}

// The first refusal ends the call, so with several bad settings the message names the earliest in
// the order stop_time, step, gain, solver, q0.
sim::RunSettings run_settings(py::handle stop_time, py::handle step, py::handle solver,
                              py::handle gain, py::handle q0) {
  sim::RunSettings s;
  std::string why;
  s.stop_time = finite_number(stop_time, "stop_time");
  if (!sim::check_stop_time("stop_time", s.stop_time, &why)) refuse(why);
  s.step = finite_number(step, "step");
  if (!sim::check_step("step", s.step, &why)) refuse(why);
  s.gain = finite_number(gain, "gain");

  if (!PyUnicode_Check(solver.ptr()))
    throw py::type_error(sim::not_a_solver("solver", text_of(solver)));
  if (!sim::parse_solver_setting("solver", text_of(solver), &s.solver, &why)) refuse(why);

  // The angles go to the shared check as exact texts; an element that is no
  // number keeps its own text, and its refusal is a TypeError.
  std::vector<std::string> angles;
  bool wrong_type = false;
  // Text and bytes are sequences too and would be taken apart character by character, so they go
  // to the other branch and are handed over whole, as a single angle text.
  if (PySequence_Check(q0.ptr()) && !PyUnicode_Check(q0.ptr()) && !PyBytes_Check(q0.ptr())) {
    for (py::handle a : py::reinterpret_borrow<py::sequence>(q0)) {
      const std::optional<double> angle = is_real(a) ? double_of(a) : std::nullopt;
      if (angle) {
        angles.push_back(exact_text(*angle));
      } else {
        angles.push_back(text_of(a));
        // An int beyond the range of doubles is a bad value, not a bad type.
        wrong_type = wrong_type || !(is_real(a) && PyLong_Check(a.ptr()));
      }
    }
  } else {
    angles.push_back(text_of(q0));
    wrong_type = true;
  }
  // wrong_type only chooses the exception's class after the shared check has refused the angles;
  // it refuses nothing by itself.
  if (!sim::parse_start_pose("q0", angles, text_of(q0), &s.q0, &why)) {
    if (wrong_type) throw py::type_error(why);
    refuse(why);
  }

  sim::StepPlan plan;
  // The plan is dropped here: the call is made for its verdict on the settings as a whole, after
  // each has passed alone.
  if (!sim::plan_steps(s, &plan, &why)) refuse(why);
  return s;
}

}  // namespace pyvarnholt

namespace pyvarnholt {

void bind_settings(py::module_& m) {
  m.def(
      "check_settings",
      [](py::handle stop_time, py::handle step, py::handle solver, py::handle gain, py::handle q0) {
        // The settings returned are discarded; a refusal reaches Python as the exception.
        run_settings(stop_time, step, solver, gain, q0);
      },
      py::kw_only(), py::arg("stop_time"), py::arg("step"), py::arg("solver"), py::arg("gain"),
      py::arg("q0"), "Refuses settings as Simulation() would, without running anything.");
  // The command line's readings of a value, for the sweep's own command line.
  m.def(
      "parse_number",
      [](const std::string& name, const std::string& text, const std::string& setting) {
        double v = 0;
        std::string why;
        bool ok = sim::parse_setting_number(name, text, &v, &why);
        // Each range check runs only while ok holds, so the reason reported is that of the first
        // failure. With another setting name, or none, the number is only parsed.
        if (ok && setting == "stop_time") ok = sim::check_stop_time(name, v, &why);
        if (ok && setting == "step") ok = sim::check_step(name, v, &why);
        if (!ok) throw py::value_error(why);
        return v;
      },
      py::arg("name"), py::arg("text"), py::arg("setting") = "",
      "TEXT as one finite number, refused as the program refuses it (and, for the setting\n"
      "stop_time or step, checked as the program checks it).");
  m.def(
      "parse_solver",
      [](const std::string& name, const std::string& text) {
        sim::Solver solver;
        std::string why;
        if (!sim::parse_solver_setting(name, text, &solver, &why)) throw py::value_error(why);
        // The name comes from the parsed solver and not from the caller's text, so Python gets the
        // engine's own spelling.
        return std::string(sim::solver_name(solver));
      },
      py::arg("name"), py::arg("text"), "A solver's name, refused as the program refuses it.");
  m.def(
      "parse_start_pose",
      [](const std::string& name, const std::string& text) {
        sim::Vec3 q{};
        std::string why;
        if (!sim::parse_start_pose_list(name, text, &q, &why)) throw py::value_error(why);
        return py::make_tuple(q[0], q[1], q[2]);
      },
      py::arg("name"), py::arg("text"),
      "Q1,Q2,Q3 as three joint angles, refused as the program refuses them.");
}

}  // namespace pyvarnholt
