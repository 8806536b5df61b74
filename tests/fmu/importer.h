// An FMI 2.0 importer of our own, doing what a simulation tool does with an
// FMU it did not build: unpack the archive, read modelDescription.xml, load
// the binary and resolve all 44 functions, and drive instances through them.
// It links none of our libraries: only libzip, libxml2 and the loader (its
// core, importer_core.h, is shared with the 3.0 importer and cross-builds for
// Windows). The declarations of the FMI types come from fmu/fmi2_api.h
// (types only; every function is reached through the loader by name).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fmu/fmi2_api.h"
#include "tests/fmu/importer_core.h"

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

// Parses the text (read_xml); an empty `error` when it went well.
Description parse_description(const std::string& xml, std::string* error);

// --- the archive ------------------------------------------------------------

// Unpacks `fmu` into a fresh directory (removed with the object), with
// libzip; a folder is taken as an FMU unpacked already (left as it is), the
// only kind an importer without libzip (the Windows cross-build) takes.
class UnpackedFmu {
 public:
  explicit UnpackedFmu(const std::string& fmu);
  ~UnpackedFmu();
  UnpackedFmu(const UnpackedFmu&) = delete;
  UnpackedFmu& operator=(const UnpackedFmu&) = delete;
  const std::string& dir() const { return dir_; }
  const std::string& error() const { return error_; }
  std::vector<std::string> entries;  // names in the archive

 private:
  std::string dir_;
  bool remove_ = false;  // a directory of its own, removed with it
  std::string error_;
};

// --- the binary -------------------------------------------------------------

// The 44 functions: the 25 common ones, the 10 of model exchange, the 9 of
// co-simulation.
// clang-format off
#define FMUTEST2_FUNCTIONS(X)                                                                                   \
  X(fmi2GetTypesPlatform) X(fmi2GetVersion) X(fmi2SetDebugLogging) X(fmi2Instantiate) X(fmi2FreeInstance)      \
  X(fmi2SetupExperiment) X(fmi2EnterInitializationMode) X(fmi2ExitInitializationMode) X(fmi2Terminate)         \
  X(fmi2Reset) X(fmi2GetReal) X(fmi2GetInteger) X(fmi2GetBoolean) X(fmi2GetString) X(fmi2SetReal)              \
  X(fmi2SetInteger) X(fmi2SetBoolean) X(fmi2SetString) X(fmi2GetFMUstate) X(fmi2SetFMUstate)                   \
  X(fmi2FreeFMUstate) X(fmi2SerializedFMUstateSize) X(fmi2SerializeFMUstate) X(fmi2DeSerializeFMUstate)        \
  X(fmi2GetDirectionalDerivative)                                                                               \
  X(fmi2EnterEventMode) X(fmi2NewDiscreteStates) X(fmi2EnterContinuousTimeMode) X(fmi2CompletedIntegratorStep) \
  X(fmi2SetTime) X(fmi2SetContinuousStates) X(fmi2GetDerivatives) X(fmi2GetEventIndicators)                    \
  X(fmi2GetContinuousStates) X(fmi2GetNominalsOfContinuousStates)                                               \
  X(fmi2SetRealInputDerivatives) X(fmi2GetRealOutputDerivatives) X(fmi2DoStep) X(fmi2CancelStep)               \
  X(fmi2GetStatus) X(fmi2GetRealStatus) X(fmi2GetIntegerStatus) X(fmi2GetBooleanStatus) X(fmi2GetStringStatus)
// clang-format on

struct Api {
#define FMUTEST2_SLOT(name) decltype(&::name) name = nullptr;
  FMUTEST2_FUNCTIONS(FMUTEST2_SLOT)
#undef FMUTEST2_SLOT
};

// The FMU unpacked, described and loaded (once per process: the loader keeps
// one copy of a library per path anyway).
struct LoadedFmu {
  std::string dir, library_path, xml;
  Description description;
  Api api;
  std::vector<std::string> missing;  // functions the loader did not find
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
  Instance(fmi2Type type, const std::string& name = "importer", const char* guid = nullptr,
           bool logging_on = false);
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
                   const std::map<std::string, bool>& booleans = {},
                   double stop_time = 6.283185307179586);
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
                        const std::map<std::string, bool>& booleans, fmi2Boolean stop_defined,
                        double stop_time);
  static void logger(fmi2ComponentEnvironment env, fmi2String name, fmi2Status status,
                     fmi2String category, fmi2String message, ...);
  fmi2CallbackFunctions callbacks_;
  std::vector<LogEntry> log_;
  fmi2Type type_;
  fmi2Component c_ = nullptr;
};

// The outputs the tests compare, in the simulator's CSV column order:
// t, q, qd, p, p_ref, error.
constexpr const char* kTraceColumns[] = {"time",     "q[1]",     "q[2]",     "q[3]", "qd[1]",
                                         "qd[2]",    "qd[3]",    "p[1]",     "p[2]", "p[3]",
                                         "p_ref[1]", "p_ref[2]", "p_ref[3]", "error"};
constexpr size_t kTraceWidth = sizeof kTraceColumns / sizeof kTraceColumns[0];
std::vector<double> trace_row(Instance* instance);

}  // namespace fmutest
