// The 75 fmi3* functions of the 3.0 FMU's Varnholt.so, its loader:
// instantiating and freeing take and give back a copy of the 3.0 instance
// library (as the 2.0 loader does with the 2.0 one); every other entry is
// that copy's, called with the instance's component there (the forwarders
// of the loaders' table).
#include "fmu/fmi3_api.h"
#include "fmu/loader_components.h"
#include "fmu/loader_table.h"

using fmu::InstanceLibraryApi3;

extern "C" {

// Answered by the loader itself, so an importer can ask before any copy of the instance library
// has been taken.
const char* fmi3GetVersion(void) { return "3.0"; }

// The importer's arguments go on unchanged; accepting or refusing them is left to the instance
// library.
fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible,
                                          fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
  // The name, environment and callback are given separately from the lambda, so that a failure to
  // get a copy can be reported before the library's own entry is there to do it.
  return fmu::instantiate_in_copy3("fmi3InstantiateModelExchange", instanceEnvironment, logMessage,
                                   loggingOn, [&](const InstanceLibraryApi3& api) {
                                     // The lambda holds references to this function's parameters,
                                     // so it may run only during the call to instantiate_in_copy3
                                     // and must not be stored.
                                     return api.fmi3InstantiateModelExchange(
                                         instanceName, instantiationToken, resourcePath, visible,
                                         loggingOn, instanceEnvironment, logMessage);
                                   });
}

fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3Boolean eventModeUsed,
    fmi3Boolean earlyReturnAllowed, const fmi3ValueReference requiredIntermediateVariables[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback intermediateUpdate) {
  // eventModeUsed and the intermediate variables are not checked here: the copy refuses them,
  // which keeps the rule and its message in one place.
  return fmu::instantiate_in_copy3(
      "fmi3InstantiateCoSimulation", instanceEnvironment, logMessage, loggingOn,
      [&](const InstanceLibraryApi3& api) {
        return api.fmi3InstantiateCoSimulation(
            instanceName, instantiationToken, resourcePath, visible, loggingOn, eventModeUsed,
            earlyReturnAllowed, requiredIntermediateVariables, nRequiredIntermediateVariables,
            instanceEnvironment, logMessage, intermediateUpdate);
      });
}

// Goes through a copy as well, although the library refuses every such request, so the reason
// given to the importer is the library's own.
fmi3Instance fmi3InstantiateScheduledExecution(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback clockUpdate,
    fmi3LockPreemptionCallback lockPreemption, fmi3UnlockPreemptionCallback unlockPreemption) {
  return fmu::instantiate_in_copy3("fmi3InstantiateScheduledExecution", instanceEnvironment,
                                   logMessage, loggingOn, [&](const InstanceLibraryApi3& api) {
                                     return api.fmi3InstantiateScheduledExecution(
                                         instanceName, instantiationToken, resourcePath, visible,
                                         loggingOn, instanceEnvironment, logMessage, clockUpdate,
                                         lockPreemption, unlockPreemption);
                                   });
}

// Takes the handle that the loader gave out, which stands for a component together with its copy
// of the library; it is not the component pointer that the library itself works with.
void fmi3FreeInstance(fmi3Instance instance) { fmu::free_in_copy3(instance); }

// Walks the list of fmi3* functions with two macros: the first for those defined above, the second
// to generate a forwarder for each of the others. With 75 functions and five written by hand, 70
// are forwarded. A function must be on one side only: marked as forwarded and also defined here,
// it would be defined twice.
VARNHOLT_FMI3_FUNCTIONS(VARNHOLT_NOT_FORWARDED, VARNHOLT_FORWARDER)

}  // extern "C"
