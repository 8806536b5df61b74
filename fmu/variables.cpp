// The FMU's variable and unit tables.
#include "fmu/variables.h"

namespace fmu {

namespace {
// Holds the tables of variables and units and answers lookups in them by value reference. A
// reference is simply a row number, so find_variable only checks the range. array_variable groups
// neighbouring rows into arrays by reading the index out of their names with base_name. Row order
// and the spelling of the names are therefore both part of the data.
constexpr Causality P = Causality::kParameter, I = Causality::kInput, O = Causality::kOutput;
constexpr Variability F = Variability::kFixed, C = Variability::kContinuous;
constexpr Type R = Type::kReal;
}  // namespace

// Rows must stay in the order of the vr constants: q[1] is row 13 because vr::kQ is 13, and qd[2]
// names row 14, q[2], as its state. The array size comes from vr::kError + 1, so a surplus row
// does not compile, while a missing one leaves a last row with a null name.
const Variable kVariables[kVariableCount] = {
    {"time", R, Causality::kIndependent, C, 0, "s", -1, "simulation time"},
    {"K", R, P, F, 20.0, "1/s", -1, "feedback gain of the tracking loop"},
    {"q0[1]", R, P, F, 0.0, "rad", -1, "initial joint angle 1", "initial joint angles"},
    {"q0[2]", R, P, F, 0.0, "rad", -1, "initial joint angle 2"},
    {"q0[3]", R, P, F, 0.0, "rad", -1, "initial joint angle 3"},
    {"h", R, P, F, 1e-3, "s", -1, "fixed internal RK4 step of co-simulation"},
    {"use_target", Type::kBoolean, P, F, 0.0, nullptr, -1,
     "follow p_target and v_target instead of the built-in circle"},
    {"p_target[1]", R, I, C, 0.0, "m", -1, "reference point x (when use_target)",
     "reference point (when use_target)"},
    {"p_target[2]", R, I, C, 0.0, "m", -1, "reference point y (when use_target)"},
    {"p_target[3]", R, I, C, 0.0, "m", -1, "reference point z (when use_target)"},
    {"v_target[1]", R, I, C, 0.0, "m/s", -1, "reference velocity x (when use_target)",
     "reference velocity (when use_target)"},
    {"v_target[2]", R, I, C, 0.0, "m/s", -1, "reference velocity y (when use_target)"},
    {"v_target[3]", R, I, C, 0.0, "m/s", -1, "reference velocity z (when use_target)"},
    {"q[1]", R, O, C, 0, "rad", -1, "joint angle 1 (continuous state)",
     "joint angles (continuous states)"},
    {"q[2]", R, O, C, 0, "rad", -1, "joint angle 2 (continuous state)"},
    {"q[3]", R, O, C, 0, "rad", -1, "joint angle 3 (continuous state)"},
    {"qd[1]", R, O, C, 0, "rad/s", static_cast<int>(vr::kQ), "joint rate 1, der(q[1])",
     "joint rates, der(q)"},
    {"qd[2]", R, O, C, 0, "rad/s", static_cast<int>(vr::kQ) + 1, "joint rate 2, der(q[2])"},
    {"qd[3]", R, O, C, 0, "rad/s", static_cast<int>(vr::kQ) + 2, "joint rate 3, der(q[3])"},
    {"p[1]", R, O, C, 0, "m", -1, "end point x", "end point"},
    {"p[2]", R, O, C, 0, "m", -1, "end point y"},
    {"p[3]", R, O, C, 0, "m", -1, "end point z"},
    {"p_ref[1]", R, O, C, 0, "m", -1, "reference point followed, x", "reference point followed"},
    {"p_ref[2]", R, O, C, 0, "m", -1, "reference point followed, y"},
    {"p_ref[3]", R, O, C, 0, "m", -1, "reference point followed, z"},
    {"error", R, O, C, 0, "m", -1, "tracking error |p_ref - p|"},
};

// Exponents in the order m, s, rad: m/s is 1, -1, 0.
const Unit kUnits[] = {
    {"s", 0, 1, 0},      {"1/s", 0, -1, 0}, {"rad", 0, 0, 1},
    {"rad/s", 0, -1, 1}, {"m", 1, 0, 0},    {"m/s", 1, -1, 0},
};
const size_t kUnitCount = sizeof kUnits / sizeof kUnits[0];

const Variable* find_variable(unsigned ref) {
  return ref < kVariableCount ? &kVariables[ref] : nullptr;
}

namespace {
// "q" of "q[2]", with 2; the name itself, with 0, when it has no index.
std::string_view base_name(const char* name, unsigned* index) {
  const std::string_view n(name);
  const size_t open = n.find('[');
  *index = 0;
  if (open == std::string_view::npos) return n;
  // Builds the number digit by digit, "[12]" giving 1 and then 12. Only digits may stand between
  // the brackets.
  for (size_t i = open + 1; i < n.size() && n[i] != ']'; ++i)
    *index = *index * 10 + unsigned(n[i] - '0');
  // The view points into the name passed in, here a string literal of the table, so it stays
  // valid.
  return n.substr(0, open);
}
}  // namespace

// A count of 0 tells the caller to skip `ref`: it is past the table, or a later element such as
// q[2], whose name is filled in all the same.
ArrayVariable array_variable(unsigned ref) {
  ArrayVariable a;
  a.ref = ref;
  if (ref >= kVariableCount) return a;
  unsigned index = 0;
  a.name = base_name(kVariables[ref].name, &index);
  if (index > 1) return a;  // an element past the first has no value reference of its own
  a.count = 1;
  if (index == 0) return a;
  unsigned next = 0;
  // The range test must come first, as it guards the table access. From row 13, rows 14 and 15 are
  // q with 2 and 3, so count grows to 3; row 16 is qd and ends the run.
  while (ref + a.count < kVariableCount &&
         base_name(kVariables[ref + a.count].name, &next) == a.name && next == a.count + 1)
    ++a.count;
  return a;
}

}  // namespace fmu
