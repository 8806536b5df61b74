// The common fmi2* entries: each checks its call, then makes one call of the
// instance.
#include "fmu/component.h"
#include "fmu/fmi2_api.h"

using fmu::Call;
using fmu::Component;
using fmu::run_entry;

extern "C" {

// Both strings are literals that live as long as the library, so the importer may keep the
// pointers and must not free them.
const char* fmi2GetTypesPlatform(void) { return "default"; }
const char* fmi2GetVersion(void) { return "2.0"; }

fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t nCategories,
                               const fmi2String categories[]) {
  return run_entry(c, Call::kSetDebugLogging, [&](Component& x) {
    // fmi2Boolean is an integer type, so the comparison with fmi2False turns any nonzero value, 2
    // as well as 1, into true.
    x.logger.set_debug_logging(loggingOn != fmi2False, nCategories, categories);
  });
}

// This entry does not go through run_entry, since there is no component yet to check the call
// against. The visible flag is unnamed and ignored, like the resource location.
fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String, const fmi2CallbackFunctions* functions, fmi2Boolean,
                              fmi2Boolean loggingOn) {
  // The resource location is not needed: the model library is found beside
  // this library.
  return fmu::instantiate(instanceName, fmuType, fmuGUID, functions, loggingOn);
}

// The function returns void, so it has no status to hand back and bypasses run_entry. The handle
// is dead afterwards and must not be passed to another entry.
void fmi2FreeInstance(fmi2Component c) { fmu::free_component(c); }

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
  return run_entry(c, Call::kSetupExperiment, [&](Component& x) {
    // The braces fill the argument by position, so the order matters: tolerance and startTime are
    // both fmi2Real, and swapping them would still compile. Tolerance and stop time are passed
    // even when their flags are false, and the flags go along to tell whether the numbers mean
    // anything.
    x.instance->setup_experiment({toleranceDefined != fmi2False, tolerance, startTime,
                                  stopTimeDefined != fmi2False, stopTime});
  });
}

// This call carries no start time or tolerance of its own; those arrive through
// fmi2SetupExperiment.
fmi2Status fmi2EnterInitializationMode(fmi2Component c) {
  return run_entry(c, Call::kEnterInitializationMode,
                   [](Component& x) { x.instance->enter_initialization(); });
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
  return run_entry(c, Call::kExitInitializationMode,
                   [](Component& x) { x.instance->exit_initialization(); });
}

fmi2Status fmi2Terminate(fmi2Component c) {
  return run_entry(c, Call::kTerminate, [](Component& x) { x.instance->terminate(); });
}

// The reset happens inside the instance. The importer goes on with the same handle, and this entry
// itself replaces neither the component nor its logger.
fmi2Status fmi2Reset(fmi2Component c) {
  return run_entry(c, Call::kReset, [](Component& x) { x.instance->reset(); });
}

// The arrays are handed on unread. One count serves both: value[i] belongs to vr[i], so with nvr 3
// each array needs three elements.
fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                       fmi2Real value[]) {
  return run_entry(c, Call::kGetReal, [&](Component& x) { x.instance->get_real(vr, nvr, value); });
}

fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          fmi2Boolean value[]) {
  return run_entry(c, Call::kGetBoolean,
                   [&](Component& x) { x.instance->get_boolean(vr, nvr, value); });
}

// The same pairing as in fmi2GetReal, with the direction turned round: the values are const here
// and are only read.
fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                       const fmi2Real value[]) {
  return run_entry(c, Call::kSetReal, [&](Component& x) { x.instance->set_real(vr, nvr, value); });
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Boolean value[]) {
  return run_entry(c, Call::kSetBoolean,
                   [&](Component& x) { x.instance->set_boolean(vr, nvr, value); });
}

// The FMU has no Integer and no String variables: any value reference is
// unknown, and an empty list is answered.
fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          fmi2Integer[]) {
  // The value array is unnamed, as there is never anything to write into it. With nvr 2 the call
  // is refused, while with nvr 0 it passes and the importer's array stays untouched.
  return run_entry(c, Call::kGetInteger,
                   [&](Component&) { fmu::refuse_values_of_absent_type(vr, nvr, "Integer"); });
}

fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2String[]) {
  return run_entry(c, Call::kGetString,
                   [&](Component&) { fmu::refuse_values_of_absent_type(vr, nvr, "String"); });
}

// Setters of an absent type share the getters' check, so both directions refuse alike; the type
// name passed along is the word the helper is given for it.
fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Integer[]) {
  return run_entry(c, Call::kSetInteger,
                   [&](Component&) { fmu::refuse_values_of_absent_type(vr, nvr, "Integer"); });
}

fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                         const fmi2String[]) {
  return run_entry(c, Call::kSetString,
                   [&](Component&) { fmu::refuse_values_of_absent_type(vr, nvr, "String"); });
}

// Neither the seed nor the result array is named or touched, so no derivative is computed and the
// importer must go by the status.
fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference[], size_t,
                                        const fmi2ValueReference[], size_t, const fmi2Real[],
                                        fmi2Real[]) {
  return run_entry(c, Call::kGetDirectionalDerivative, [](Component&) {});
}

}  // extern "C"
