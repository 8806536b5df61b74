// Reading varnholt_simulate's arguments: a table of the settings, each read
// by the kind of value it takes.
#include "octave/simulate_arguments.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sim/engine/setting_checks.h"

namespace octave_face {
namespace {

// Turns a flat list of names and values into a SimulateArguments. Each name is looked up in
// kSettings, and the kind found there picks the reader (number_of, pose_of or text_of) and, for
// some settings, a further check by the engine. A refused argument throws, so the caller gets
// either a complete result or an ArgumentError. Optional settings that were not given stay unset,
// so the caller can tell them from given ones.
enum class Kind { kStopTime, kStep, kGain, kSolver, kQ0, kSaveState, kResume };

struct Setting {
  const char* name;  // as the user gives it (any letter case)
  Kind kind;
};
constexpr Setting kSettings[] = {
    {"StopTime", Kind::kStopTime}, {"Step", Kind::kStep}, {"Gain", Kind::kGain},
    {"Solver", Kind::kSolver},     {"Q0", Kind::kQ0},     {"SaveState", Kind::kSaveState},
    {"Resume", Kind::kResume},
};

[[noreturn]] void refuse(const std::string& message) { throw ArgumentError{message}; }

std::string text_of(const mxArray* a, const std::string& name, const char* what) {
  if (a == nullptr || !mxIsChar(a)) refuse(name + " takes " + what);
  char* chars = mxArrayToString(a);
  std::string text = chars == nullptr ? "" : chars;
  // The characters were copied into the std::string, so the buffer from mxArrayToString can be
  // freed here.
  mxFree(chars);
  return text;
}

bool same_name(const std::string& given, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= given.size() || std::tolower(static_cast<unsigned char>(given[i])) !=
                                 std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  // The loop only shows that the given text starts with the name; the lengths must match too, so
  // 'step' is Step but 'Steps' is not.
  return i == given.size();
}

// A real double scalar, finite.
double number_of(const mxArray* a, const std::string& name) {
  // The class must be double because mxGetPr is read as doubles below; an int32 or single scalar
  // is refused as well.
  if (a == nullptr || !mxIsDouble(a) || mxIsComplex(a) || mxGetNumberOfElements(a) != 1)
    refuse(name + " takes a real number");
  const double value = *mxGetPr(a);
  if (!std::isfinite(value)) refuse(name + " must be a finite number");
  return value;
}

// Three joint angles, a row or a column; NaN is accepted (it reproduces the
// resolved-rate block's error).
sim::Vec3 pose_of(const mxArray* a, const std::string& name) {
  if (a == nullptr || !mxIsDouble(a) || mxIsComplex(a) || mxGetNumberOfElements(a) != 3 ||
      (mxGetM(a) != 1 && mxGetN(a) != 1))
    refuse(name + " takes three joint angles [Q1 Q2 Q3]");
  const double* v = mxGetPr(a);
  for (int i = 0; i < 3; ++i) {
    if (std::isinf(v[i])) refuse(name + ": the joint angles must be finite numbers (or NaN)");
  }
  return {v[0], v[1], v[2]};
}

void check(bool ok, const std::string& why) {
  if (!ok) refuse(why);
}

}  // namespace

SimulateArguments read_simulate_arguments(int nrhs, const mxArray* prhs[]) {
  // An even count also guarantees that prhs[i + 1] exists for each name read in the loop.
  if (nrhs % 2 != 0) refuse("the settings come in pairs: a name and its value");
  SimulateArguments a;
  // A setting given twice is not refused: both values are checked and the later one replaces the
  // earlier.
  for (int i = 0; i < nrhs; i += 2) {
    const std::string given =
        text_of(prhs[i], "argument " + std::to_string(i + 1), "a setting's name");
    const Setting* setting = nullptr;
    for (const Setting& s : kSettings) {
      if (same_name(given, s.name)) setting = &s;
    }
    if (setting == nullptr)
      refuse("'" + given +
             "' is not a setting (StopTime, Step, Gain, Solver, Q0, SaveState, Resume)");
    // From here on messages use the table's spelling, so a bad value for 'stoptime' is reported
    // under StopTime.
    const std::string name = setting->name;
    const mxArray* value = prhs[i + 1];
    std::string why;
    switch (setting->kind) {
      case Kind::kStopTime:
        a.stop_time = number_of(value, name);
        // check takes why by reference, so it sees the text written while its first argument is
        // evaluated; a by-value copy could be made before that.
        check(sim::check_stop_time(name, *a.stop_time, &why), why);
        break;
      case Kind::kStep:
        a.step = number_of(value, name);
        check(sim::check_step(name, *a.step, &why), why);
        break;
      case Kind::kGain:
        a.gain = number_of(value, name);
        break;
      case Kind::kSolver: {
        sim::Solver solver;
        check(sim::parse_solver_setting(name, text_of(value, name, "'rk4' or 'euler'"), &solver,
                                        &why),
              why);
        a.solver = solver;
        break;
      }
      case Kind::kQ0:
        a.q0 = pose_of(value, name);
        break;
      case Kind::kSaveState:
        a.save_state = text_of(value, name, "a file name");
        break;
      case Kind::kResume:
        a.resume = text_of(value, name, "a file name");
        break;
    }
  }
  return a;
}

}  // namespace octave_face
