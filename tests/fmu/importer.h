// An FMI 2.0 importer of our own, doing what a simulation tool does with an
// FMU it did not build: unpack the archive, read modelDescription.xml, load
// the binary and resolve all 44 functions, and drive instances through them.
// It links none of our libraries: only libzip, libxml2 and the loader. The
// declarations of the FMI types come from fmu/fmi2_api.h (types only; every
// function is reached through dlsym).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fmu/fmi2_api.h"
#include "tests/support/programs.h"

namespace fmutest {

// --- the description --------------------------------------------------------

struct ScalarVariable {
  size_t index = 0;  // 1-based position in ModelVariables
  std::string name, causality, variability, initial, type, unit, start, description;
  unsigned value_reference = 0;
  bool has_start = false;
  long derivative = 0;  // index of the state, 0: none
};

struct Unknown {
  size_t index = 0;
  bool has_dependencies = false, has_kinds = false;
  std::vector<std::string> dependencies, kinds;
};

struct Description {
  std::map<std::string, std::string> root;  // attributes of fmiModelDescription
  std::map<std::string, std::string> co_simulation, model_exchange, default_experiment;
  std::vector<std::string> units;
  std::vector<ScalarVariable> variables;
  std::vector<Unknown> outputs, derivatives, initial_unknowns;
  std::vector<std::string> log_categories;  // the names under LogCategories, in order

  const ScalarVariable& variable(const std::string& name) const;  // fails the test when absent
  unsigned vr(const std::string& name) const { return variable(name).value_reference; }
};

// Parses the text (libxml2); an empty `error` when it went well.
Description parse_description(const std::string& xml, std::string* error);

// --- the archive ------------------------------------------------------------

// Unpacks `fmu` into a fresh directory (removed with the object).
class UnpackedFmu {
 public:
  explicit UnpackedFmu(const std::string& fmu);
  const std::string& dir() const { return dir_.path(); }
  const std::string& error() const { return error_; }
  std::vector<std::string> entries;  // names in the archive

 private:
  testsupport::ScratchDir dir_;
  std::string error_;
};

// --- the binary -------------------------------------------------------------

// The 44 functions, resolved by name.
struct Api {
  // the 25 common functions
  decltype(&::fmi2GetTypesPlatform) fmi2GetTypesPlatform = nullptr;
  decltype(&::fmi2GetVersion) fmi2GetVersion = nullptr;
  decltype(&::fmi2SetDebugLogging) fmi2SetDebugLogging = nullptr;
  decltype(&::fmi2Instantiate) fmi2Instantiate = nullptr;
  decltype(&::fmi2FreeInstance) fmi2FreeInstance = nullptr;
  decltype(&::fmi2SetupExperiment) fmi2SetupExperiment = nullptr;
  decltype(&::fmi2EnterInitializationMode) fmi2EnterInitializationMode = nullptr;
  decltype(&::fmi2ExitInitializationMode) fmi2ExitInitializationMode = nullptr;
  decltype(&::fmi2Terminate) fmi2Terminate = nullptr;
  decltype(&::fmi2Reset) fmi2Reset = nullptr;
  decltype(&::fmi2GetReal) fmi2GetReal = nullptr;
  decltype(&::fmi2GetInteger) fmi2GetInteger = nullptr;
  decltype(&::fmi2GetBoolean) fmi2GetBoolean = nullptr;
  decltype(&::fmi2GetString) fmi2GetString = nullptr;
  decltype(&::fmi2SetReal) fmi2SetReal = nullptr;
  decltype(&::fmi2SetInteger) fmi2SetInteger = nullptr;
  decltype(&::fmi2SetBoolean) fmi2SetBoolean = nullptr;
  decltype(&::fmi2SetString) fmi2SetString = nullptr;
  decltype(&::fmi2GetFMUstate) fmi2GetFMUstate = nullptr;
  decltype(&::fmi2SetFMUstate) fmi2SetFMUstate = nullptr;
  decltype(&::fmi2FreeFMUstate) fmi2FreeFMUstate = nullptr;
  decltype(&::fmi2SerializedFMUstateSize) fmi2SerializedFMUstateSize = nullptr;
  decltype(&::fmi2SerializeFMUstate) fmi2SerializeFMUstate = nullptr;
  decltype(&::fmi2DeSerializeFMUstate) fmi2DeSerializeFMUstate = nullptr;
  decltype(&::fmi2GetDirectionalDerivative) fmi2GetDirectionalDerivative = nullptr;
  // the 10 of model exchange
  decltype(&::fmi2EnterEventMode) fmi2EnterEventMode = nullptr;
  decltype(&::fmi2NewDiscreteStates) fmi2NewDiscreteStates = nullptr;
  decltype(&::fmi2EnterContinuousTimeMode) fmi2EnterContinuousTimeMode = nullptr;
  decltype(&::fmi2CompletedIntegratorStep) fmi2CompletedIntegratorStep = nullptr;
  decltype(&::fmi2SetTime) fmi2SetTime = nullptr;
  decltype(&::fmi2SetContinuousStates) fmi2SetContinuousStates = nullptr;
  decltype(&::fmi2GetDerivatives) fmi2GetDerivatives = nullptr;
  decltype(&::fmi2GetEventIndicators) fmi2GetEventIndicators = nullptr;
  decltype(&::fmi2GetContinuousStates) fmi2GetContinuousStates = nullptr;
  decltype(&::fmi2GetNominalsOfContinuousStates) fmi2GetNominalsOfContinuousStates = nullptr;
  // the 9 of co-simulation
  decltype(&::fmi2SetRealInputDerivatives) fmi2SetRealInputDerivatives = nullptr;
  decltype(&::fmi2GetRealOutputDerivatives) fmi2GetRealOutputDerivatives = nullptr;
  decltype(&::fmi2DoStep) fmi2DoStep = nullptr;
  decltype(&::fmi2CancelStep) fmi2CancelStep = nullptr;
  decltype(&::fmi2GetStatus) fmi2GetStatus = nullptr;
  decltype(&::fmi2GetRealStatus) fmi2GetRealStatus = nullptr;
  decltype(&::fmi2GetIntegerStatus) fmi2GetIntegerStatus = nullptr;
  decltype(&::fmi2GetBooleanStatus) fmi2GetBooleanStatus = nullptr;
  decltype(&::fmi2GetStringStatus) fmi2GetStringStatus = nullptr;
};

// The FMU unpacked, described and loaded (once per process: the loader keeps
// one copy of a library per path anyway).
struct LoadedFmu {
  std::string dir, library_path, xml;
  Description description;
  Api api;
  std::vector<std::string> missing;  // functions dlsym did not find
  std::string error;                 // what failed, empty when all went well
};
const LoadedFmu& loaded_fmu();
// Another FMU than the build's, for a program's first loaded_fmu().
void use_fmu(const std::string& path);

// --- instances --------------------------------------------------------------

struct LogEntry {
  fmi2Status status;
  std::string category, message;
};

// One instance with a logger that keeps every message.
class Instance {
 public:
  Instance(fmi2Type type, const std::string& name = "importer", const char* guid = nullptr);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  fmi2Component c() const { return c_; }
  fmi2Type type() const { return type_; }
  const Api& api() const { return loaded_fmu().api; }
  const std::vector<LogEntry>& log() const { return log_; }
  std::string log_text() const;  // every message, one a line
  void clear_log() { log_.clear(); }

  // Setup (stop time 2π unless given), initialization with the parameters
  // given by name, exit; gives the first status that was not fmi2OK.
  fmi2Status start(const std::map<std::string, double>& reals = {},
                   const std::map<std::string, bool>& booleans = {}, double stop_time = 6.283185307179586);
  // The same without a stop time, as simulation tools set experiments up.
  fmi2Status start_without_stop_time(const std::map<std::string, double>& reals = {});
  double real(const std::string& name);  // fmi2GetReal of one variable (fails the test on error)
  fmi2Status set_real(const std::string& name, double value);

  // fmi2GetFMUstate + fmi2SerializeFMUstate (freed again).
  std::string serialized_state();
  // fmi2DeSerializeFMUstate + fmi2SetFMUstate (freed again); the first status not OK.
  fmi2Status restore(const std::string& bytes);

 private:
  fmi2Status start_with(const std::map<std::string, double>& reals,
                        const std::map<std::string, bool>& booleans, fmi2Boolean stop_defined, double stop_time);
  static void logger(fmi2ComponentEnvironment env, fmi2String name, fmi2Status status,
                     fmi2String category, fmi2String message, ...);
  fmi2CallbackFunctions callbacks_;
  std::vector<LogEntry> log_;
  fmi2Type type_;
  fmi2Component c_ = nullptr;
};

// The outputs the tests compare, in the simulator's CSV column order:
// t, q, qd, p, p_ref, error.
constexpr const char* kTraceColumns[] = {"time", "q[1]", "q[2]", "q[3]", "qd[1]", "qd[2]",
                                         "qd[3]", "p[1]", "p[2]", "p[3]", "p_ref[1]",
                                         "p_ref[2]", "p_ref[3]", "error"};
constexpr size_t kTraceWidth = sizeof kTraceColumns / sizeof kTraceColumns[0];
std::vector<double> trace_row(Instance* instance);

}  // namespace fmutest
