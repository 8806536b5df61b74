// The FMU's variables, one table: what modelDescription.xml lists and what
// fmi2Get*/fmi2Set* accept. A variable's value reference is its position in
// the table, which is also its 1-based index in ModelVariables minus one.
#pragma once

#include <cstddef>
#include <string_view>

namespace fmu {

enum class Type { kReal, kBoolean };
enum class Causality { kParameter, kInput, kOutput, kIndependent };
enum class Variability { kFixed, kContinuous };

struct Variable {
  const char* name;
  Type type;
  Causality causality;
  Variability variability;
  double start;       // parameters and inputs (initial "exact" or the input's start)
  const char* unit;   // null: none
  int derivative_of;  // value reference of the state it is the derivative of; -1: none
  const char* description;
  // The first element of an array ("q[1]"): the array's own description,
  // for the 3.0 face's description.
  const char* array_description = nullptr;
};

struct Unit {
  const char* name;
  int m, s, rad;  // exponents of the SI base units used here
};

// Value references, by name.
namespace vr {
constexpr unsigned kTime = 0, kGain = 1, kQ0 = 2, kStep = 5, kUseTarget = 6, kTargetPoint = 7,
                   kTargetVelocity = 10, kQ = 13, kQd = 16, kP = 19, kPRef = 22, kError = 25;
}  // namespace vr

constexpr size_t kVariableCount = vr::kError + 1;
extern const Variable kVariables[kVariableCount];
extern const Unit kUnits[];
extern const size_t kUnitCount;

// The variable of value reference `ref`, or null.
const Variable* find_variable(unsigned ref);

// The 3.0 face's variables are this table's runs: "q[1]".."q[3]" are the
// elements of the Float64 array q, whose value reference is its first
// element's; a variable without an index is a scalar of one element.
struct ArrayVariable {
  unsigned ref = 0;
  unsigned count = 0;     // elements; 0: `ref` is no 3.0 variable's
  std::string_view name;  // "q"
};
ArrayVariable array_variable(unsigned ref);

// The defaults of the experiment the FMU describes.
constexpr double kDefaultStartTime = 0.0;
constexpr double kDefaultStopTime = 6.283185307179586;  // 2π, one revolution
constexpr double kDefaultStepSize = 0.01;

}  // namespace fmu
