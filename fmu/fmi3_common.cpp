// The common fmi3* entries, and those of capabilities the FMU does not offer
// (clocks, configuration, dependencies, derivatives): each refuses by its
// row of the 3.0 table, saying why. An entry that does what a 2.0 entry does
// is that entry: the row, and so the name in its messages, is the instance's
// face's.
#include <string>

#include "fmu/fmi3_face.h"

using fmu::Call;
using fmu::Component;
using fmu::fmi3_status;
using fmu::run_entry3;

namespace {

// Said before any instance exists: by the importer's callback, when it gave one.
fmi3Instance refuse_instantiation(fmi3InstanceEnvironment environment,
                                  fmi3LogMessageCallback log_message, const char* call,
                                  const char* why) {
  // The callback is optional, and without one the refusal is silent apart from the null result.
  // The text reads "fmi3InstantiateCoSimulation: the FMU has no event mode ...". It lives in a
  // temporary string that ends with this statement, so the pointer is good only during the
  // callback. loggingOn plays no part here: the refusal is reported even when debug logging is
  // off.
  if (log_message)
    log_message(environment, fmi3Error, "logStatusError", (std::string(call) + ": " + why).c_str());
  // Instantiation returns no status, so null is how the importer learns that it failed.
  return nullptr;
}

}  // namespace

extern "C" {

// Needs no instance and so no row of the table. The loader answers with its own copy of this
// literal, and the two must stay the same.
const char* fmi3GetVersion(void) { return "3.0"; }

// Its row allows every mode, so an importer can switch logging at any point in an instance's life.
fmi3Status fmi3SetDebugLogging(fmi3Instance c, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
  // The body runs inside run_entry3, so the component comes from the core and the outcome goes
  // back as a 3.0 status.
  return run_entry3(c, Call::kSetDebugLogging, [&](Component& x) {
    x.logger.set_debug_logging(loggingOn, nCategories, categories);
  });
}

// The resource path is not needed: the model library is found beside this
// library.
fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String, fmi3Boolean, fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
  // The shared core tells the two kinds of instance apart by the 2.0 enumerator, hence
  // fmi2ModelExchange in a 3.0 entry. The kind fixed here is what the kMe, kCs and kBoth column of
  // the rules is about.
  return fmu::instantiate3(instanceName, fmi2ModelExchange, instantiationToken, instanceEnvironment,
                           logMessage, loggingOn);
}

// Options the FMU cannot honour are refused before anything is created, so these paths leave
// nothing to free. The unnamed parameters (resource path, visibility, early return, the list of
// intermediate variables and the update callback) have no effect.
fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String, fmi3Boolean,
    fmi3Boolean loggingOn, fmi3Boolean eventModeUsed, fmi3Boolean, const fmi3ValueReference[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback) {
  // With no instance there is no rule row to take the name from, so the messages get it from here.
  constexpr const char* kCall = "fmi3InstantiateCoSimulation";
  // An early return is allowed or not: the FMU never returns early either way.
  if (eventModeUsed)
    return refuse_instantiation(
        instanceEnvironment, logMessage, kCall,
        "the FMU has no event mode in co-simulation (hasEventMode is false)");
  // Only the count decides: an importer may pass an update callback with a count of 0 and still
  // get an instance, but this entry does not keep the callback.
  if (nRequiredIntermediateVariables != 0)
    return refuse_instantiation(
        instanceEnvironment, logMessage, kCall,
        "the FMU has no intermediate update (providesIntermediateUpdate is false)");
  return fmu::instantiate3(instanceName, fmi2CoSimulation, instantiationToken, instanceEnvironment,
                           logMessage, loggingOn);
}

// Refused whatever the arguments are; only the environment and the log callback are used, to say
// why.
fmi3Instance fmi3InstantiateScheduledExecution(fmi3String, fmi3String, fmi3String, fmi3Boolean,
                                               fmi3Boolean,
                                               fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage,
                                               fmi3ClockUpdateCallback, fmi3LockPreemptionCallback,
                                               fmi3UnlockPreemptionCallback) {
  return refuse_instantiation(
      instanceEnvironment, logMessage, "fmi3InstantiateScheduledExecution",
      "the FMU has no scheduled execution (its description has no ScheduledExecution)");
}

// Gives no status, so it bypasses run_entry3 and the table; the handle must not be used
// afterwards.
void fmi3FreeInstance(fmi3Instance c) { fmu::free_component(c); }

// 3.0 passes the experiment's settings with this call, where 2.0 has a separate
// fmi2SetupExperiment. One entry therefore does both steps, under the single row that allows it
// only in mode I.
fmi3Status fmi3EnterInitializationMode(fmi3Instance c, fmi3Boolean toleranceDefined,
                                       fmi3Float64 tolerance, fmi3Float64 startTime,
                                       fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
  return run_entry3(c, Call::kEnterInitializationMode, [&](Component& x) {
    // The values are matched by position. The tolerance and the stop time each follow the flag
    // that says whether they count; the start time always does.
    x.instance->setup_experiment(
        {toleranceDefined, tolerance, startTime, stopTimeDefined, stopTime});
    // Comes second because initialization starts from the settings just stored; if those are
    // refused by an exception, this line is not reached and the mode is not entered.
    x.instance->enter_initialization();
  });
}

// The handle is a plain pointer in both standards and passes unchanged; only the status type is
// converted.
fmi3Status fmi3ExitInitializationMode(fmi3Instance c) {
  return fmi3_status(fmi2ExitInitializationMode(c));
}
fmi3Status fmi3EnterEventMode(fmi3Instance c) { return fmi3_status(fmi2EnterEventMode(c)); }
fmi3Status fmi3Terminate(fmi3Instance c) { return fmi3_status(fmi2Terminate(c)); }
fmi3Status fmi3Reset(fmi3Instance c) { return fmi3_status(fmi2Reset(c)); }

// Pastes one name into both the function and its Call, so GetClock yields fmi3GetClock run as
// Call::kGetClock. The refusal comes from the row having no modes, not from the empty body; a row
// that is given modes needs a real body as well. The variadic part carries the parameter types,
// commas included.
#define VARNHOLT_REFUSED(Name, ...)                         \
  fmi3Status fmi3##Name(fmi3Instance c, __VA_ARGS__) {      \
    return run_entry3(c, Call::k##Name, [](Component&) {}); \
  }
VARNHOLT_REFUSED(GetClock, const fmi3ValueReference[], size_t, fmi3Clock[])
VARNHOLT_REFUSED(SetClock, const fmi3ValueReference[], size_t, const fmi3Clock[])
VARNHOLT_REFUSED(GetIntervalDecimal, const fmi3ValueReference[], size_t, fmi3Float64[],
                 fmi3IntervalQualifier[])
VARNHOLT_REFUSED(GetIntervalFraction, const fmi3ValueReference[], size_t, fmi3UInt64[],
                 fmi3UInt64[], fmi3IntervalQualifier[])
VARNHOLT_REFUSED(GetShiftDecimal, const fmi3ValueReference[], size_t, fmi3Float64[])
VARNHOLT_REFUSED(GetShiftFraction, const fmi3ValueReference[], size_t, fmi3UInt64[], fmi3UInt64[])
VARNHOLT_REFUSED(SetIntervalDecimal, const fmi3ValueReference[], size_t, const fmi3Float64[])
VARNHOLT_REFUSED(SetIntervalFraction, const fmi3ValueReference[], size_t, const fmi3UInt64[],
                 const fmi3UInt64[])
VARNHOLT_REFUSED(SetShiftDecimal, const fmi3ValueReference[], size_t, const fmi3Float64[])
VARNHOLT_REFUSED(SetShiftFraction, const fmi3ValueReference[], size_t, const fmi3UInt64[],
                 const fmi3UInt64[])
VARNHOLT_REFUSED(GetNumberOfVariableDependencies, fmi3ValueReference, size_t*)
VARNHOLT_REFUSED(GetVariableDependencies, fmi3ValueReference, size_t[], fmi3ValueReference[],
                 size_t[], fmi3DependencyKind[], size_t)
VARNHOLT_REFUSED(GetDirectionalDerivative, const fmi3ValueReference[], size_t,
                 const fmi3ValueReference[], size_t, const fmi3Float64[], size_t, fmi3Float64[],
                 size_t)
VARNHOLT_REFUSED(GetAdjointDerivative, const fmi3ValueReference[], size_t,
                 const fmi3ValueReference[], size_t, const fmi3Float64[], size_t, fmi3Float64[],
                 size_t)
VARNHOLT_REFUSED(ActivateModelPartition, fmi3ValueReference, fmi3Float64)
VARNHOLT_REFUSED(GetOutputDerivatives, const fmi3ValueReference[], size_t, const fmi3Int32[],
                 fmi3Float64[], size_t)
#undef VARNHOLT_REFUSED

fmi3Status fmi3EnterConfigurationMode(fmi3Instance c) {
  // Written out because the macro puts a comma after the instance, which would be left dangling in
  // an entry with no further parameters. The same goes for the three entries below.
  return run_entry3(c, Call::kEnterConfigurationMode, [](Component&) {});
}
fmi3Status fmi3ExitConfigurationMode(fmi3Instance c) {
  return run_entry3(c, Call::kExitConfigurationMode, [](Component&) {});
}
fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance c) {
  // Refused by the clock rows' reason; the call that ends an event update is
  // fmi3UpdateDiscreteStates, which is allowed.
  return run_entry3(c, Call::kEvaluateDiscreteStates, [](Component&) {});
}
fmi3Status fmi3EnterStepMode(fmi3Instance c) {
  return run_entry3(c, Call::kEnterStepMode, [](Component&) {});
}

}  // extern "C"
