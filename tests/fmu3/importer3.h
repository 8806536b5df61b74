// An FMI 3.0 importer of our own: unpacks Varnholt-fmi3.fmu, reads its
// description, loads its library for the platform it runs on
// (binaries/x86_64-linux/Varnholt.so, x86_64-windows/Varnholt.dll, ...) and
// resolves every function of the 3.0 interface by name, with the 2.0
// importer's core (tests/fmu/importer_core.h). It links none of our
// libraries; fmu/fmi3_api.h gives the types only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fmu/fmi3_api.h"
#include "tests/fmu/importer.h"

namespace fmutest3 {

// Every function of the 3.0 interface.
// clang-format off
#define FMUTEST3_FUNCTIONS(X)                                                                                    \
  X(fmi3GetVersion) X(fmi3SetDebugLogging) X(fmi3InstantiateModelExchange) X(fmi3InstantiateCoSimulation)         \
  X(fmi3InstantiateScheduledExecution) X(fmi3FreeInstance) X(fmi3EnterInitializationMode)                          \
  X(fmi3ExitInitializationMode) X(fmi3EnterEventMode) X(fmi3Terminate) X(fmi3Reset) X(fmi3GetFloat32)              \
  X(fmi3GetFloat64) X(fmi3GetInt8) X(fmi3GetUInt8) X(fmi3GetInt16) X(fmi3GetUInt16) X(fmi3GetInt32)                \
  X(fmi3GetUInt32) X(fmi3GetInt64) X(fmi3GetUInt64) X(fmi3GetBoolean) X(fmi3GetString) X(fmi3GetBinary)            \
  X(fmi3GetClock) X(fmi3SetFloat32) X(fmi3SetFloat64) X(fmi3SetInt8) X(fmi3SetUInt8) X(fmi3SetInt16)               \
  X(fmi3SetUInt16) X(fmi3SetInt32) X(fmi3SetUInt32) X(fmi3SetInt64) X(fmi3SetUInt64) X(fmi3SetBoolean)             \
  X(fmi3SetString) X(fmi3SetBinary) X(fmi3SetClock) X(fmi3GetNumberOfVariableDependencies)                         \
  X(fmi3GetVariableDependencies) X(fmi3GetFMUState) X(fmi3SetFMUState) X(fmi3FreeFMUState)                         \
  X(fmi3SerializedFMUStateSize) X(fmi3SerializeFMUState) X(fmi3DeserializeFMUState)                                \
  X(fmi3GetDirectionalDerivative) X(fmi3GetAdjointDerivative) X(fmi3EnterConfigurationMode)                        \
  X(fmi3ExitConfigurationMode) X(fmi3GetIntervalDecimal) X(fmi3GetIntervalFraction) X(fmi3GetShiftDecimal)         \
  X(fmi3GetShiftFraction) X(fmi3SetIntervalDecimal) X(fmi3SetIntervalFraction) X(fmi3SetShiftDecimal)              \
  X(fmi3SetShiftFraction) X(fmi3EvaluateDiscreteStates) X(fmi3UpdateDiscreteStates)                                \
  X(fmi3EnterContinuousTimeMode) X(fmi3CompletedIntegratorStep) X(fmi3SetTime) X(fmi3SetContinuousStates)          \
  X(fmi3GetContinuousStateDerivatives) X(fmi3GetEventIndicators) X(fmi3GetContinuousStates)                        \
  X(fmi3GetNominalsOfContinuousStates) X(fmi3GetNumberOfEventIndicators) X(fmi3GetNumberOfContinuousStates)        \
  X(fmi3EnterStepMode) X(fmi3GetOutputDerivatives) X(fmi3DoStep) X(fmi3ActivateModelPartition)
// clang-format on

struct Api {
#define FMUTEST3_SLOT(name) decltype(&::name) name = nullptr;
  FMUTEST3_FUNCTIONS(FMUTEST3_SLOT)
#undef FMUTEST3_SLOT
};

struct Variable {
  std::string element;  // Float64, Boolean
  std::string name, causality, variability, initial, unit, start;
  unsigned value_reference = 0;
  unsigned dimension = 1;  // the Dimension's start; 1: a scalar
  bool has_derivative = false;
  unsigned derivative = 0;
};

struct Description {
  std::map<std::string, std::string> root, co_simulation, model_exchange;
  std::vector<std::string> units, log_categories;
  std::vector<Variable> variables;
  // ModelStructure: the value references of each kind of entry, in order.
  std::vector<unsigned> outputs, derivatives, initial_unknowns;
  const Variable& variable(const std::string& name) const;  // fails the test when absent
};

struct LoadedFmu {
  std::unique_ptr<fmutest::UnpackedFmu> unpacked;
  std::string library_path, xml, error;
  Description description;
  Api api;
  std::vector<std::string> missing;  // functions the loader did not find
  size_t resolved = 0;
};
const LoadedFmu& loaded_fmu();
// Another FMU than the build's (an archive, or a folder it is unpacked in),
// for a program's first loaded_fmu().
void use_fmu(const std::string& path);

struct LogEntry {
  fmi3Status status;
  std::string category, message;
};

enum class Interface { kCoSimulation, kModelExchange };

// One instance, with a logger that keeps every message.
class Instance {
 public:
  explicit Instance(Interface type, bool logging_on = false, const char* token = nullptr);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  fmi3Instance c() const { return c_; }
  const Api& api() const { return loaded_fmu().api; }
  const std::vector<LogEntry>& log() const { return log_; }
  std::string log_text() const;
  void clear_log() { log_.clear(); }

  // Initialization from 0 (stop time 2π) with the Float64 values given by
  // variable name (an array's in row-major order), exit; the first status
  // that was not fmi3OK.
  fmi3Status start(const std::map<std::string, std::vector<double>>& values = {},
                   double stop = 6.283185307179586);
  // fmi3GetFMUState + fmi3SerializeFMUState; fmi3DeserializeFMUState + fmi3SetFMUState.
  std::string serialized_state();
  fmi3Status restore(const std::string& bytes);

 private:
  static void logger(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category,
                     fmi3String message);
  std::vector<LogEntry> log_;
  fmi3Instance c_ = nullptr;
};

// The simulator's trace columns (t, q, qd, p, p_ref, error) by fmi3GetFloat64
// of the arrays.
std::vector<double> trace_row(Instance* instance);

}  // namespace fmutest3
