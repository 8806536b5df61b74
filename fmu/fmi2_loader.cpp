// The 44 fmi2* functions of Varnholt.so, the FMU's loader: instantiate and free
// take and give back a copy of the instance library; every other entry is
// that copy's, called with the instance's component there.
#include "fmu/fmi2_api.h"
#include "fmu/loader_components.h"

using fmu::forward;
using fmu::InstanceLibraryApi;

extern "C" {

const char* fmi2GetTypesPlatform(void) { return "default"; }
const char* fmi2GetVersion(void) { return "2.0"; }

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation, const fmi2CallbackFunctions* functions,
                              fmi2Boolean visible, fmi2Boolean loggingOn) {
  return fmu::instantiate_in_copy(instanceName, fmuType, fmuGUID, fmuResourceLocation, functions, visible,
                                  loggingOn);
}

void fmi2FreeInstance(fmi2Component c) { fmu::free_in_copy(c); }

fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t nCategories,
                               const fmi2String categories[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetDebugLogging, loggingOn, nCategories, categories);
}

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime) {
  return forward(c, &InstanceLibraryApi::fmi2SetupExperiment, toleranceDefined, tolerance, startTime,
                 stopTimeDefined, stopTime);
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c) {
  return forward(c, &InstanceLibraryApi::fmi2EnterInitializationMode);
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c) {
  return forward(c, &InstanceLibraryApi::fmi2ExitInitializationMode);
}

fmi2Status fmi2Terminate(fmi2Component c) { return forward(c, &InstanceLibraryApi::fmi2Terminate); }

fmi2Status fmi2Reset(fmi2Component c) { return forward(c, &InstanceLibraryApi::fmi2Reset); }

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetReal, vr, nvr, value);
}

fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Integer value[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetInteger, vr, nvr, value);
}

fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Boolean value[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetBoolean, vr, nvr, value);
}

fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2String value[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetString, vr, nvr, value);
}

fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Real value[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetReal, vr, nvr, value);
}

fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Integer value[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetInteger, vr, nvr, value);
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                          const fmi2Boolean value[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetBoolean, vr, nvr, value);
}

fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                         const fmi2String value[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetString, vr, nvr, value);
}

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return forward(c, &InstanceLibraryApi::fmi2GetFMUstate, state);
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate state) {
  return forward(c, &InstanceLibraryApi::fmi2SetFMUstate, state);
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate* state) {
  return forward(c, &InstanceLibraryApi::fmi2FreeFMUstate, state);
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate state, size_t* size) {
  return forward(c, &InstanceLibraryApi::fmi2SerializedFMUstateSize, state, size);
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate state, fmi2Byte serializedState[],
                                 size_t size) {
  return forward(c, &InstanceLibraryApi::fmi2SerializeFMUstate, state, serializedState, size);
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte serializedState[], size_t size,
                                   fmi2FMUstate* state) {
  return forward(c, &InstanceLibraryApi::fmi2DeSerializeFMUstate, serializedState, size, state);
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference vUnknown_ref[],
                                        size_t nUnknown, const fmi2ValueReference vKnown_ref[], size_t nKnown,
                                        const fmi2Real dvKnown[], fmi2Real dvUnknown[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetDirectionalDerivative, vUnknown_ref, nUnknown, vKnown_ref,
                 nKnown, dvKnown, dvUnknown);
}

fmi2Status fmi2EnterEventMode(fmi2Component c) { return forward(c, &InstanceLibraryApi::fmi2EnterEventMode); }

fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo* eventInfo) {
  return forward(c, &InstanceLibraryApi::fmi2NewDiscreteStates, eventInfo);
}

fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) {
  return forward(c, &InstanceLibraryApi::fmi2EnterContinuousTimeMode);
}

fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi2Boolean* enterEventMode, fmi2Boolean* terminateSimulation) {
  return forward(c, &InstanceLibraryApi::fmi2CompletedIntegratorStep, noSetFMUStatePriorToCurrentPoint,
                 enterEventMode, terminateSimulation);
}

fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time) {
  return forward(c, &InstanceLibraryApi::fmi2SetTime, time);
}

fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real x[], size_t nx) {
  return forward(c, &InstanceLibraryApi::fmi2SetContinuousStates, x, nx);
}

fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real derivatives[], size_t nx) {
  return forward(c, &InstanceLibraryApi::fmi2GetDerivatives, derivatives, nx);
}

fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real eventIndicators[], size_t ni) {
  return forward(c, &InstanceLibraryApi::fmi2GetEventIndicators, eventIndicators, ni);
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real x[], size_t nx) {
  return forward(c, &InstanceLibraryApi::fmi2GetContinuousStates, x, nx);
}

fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real x_nominal[], size_t nx) {
  return forward(c, &InstanceLibraryApi::fmi2GetNominalsOfContinuousStates, x_nominal, nx);
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                       const fmi2Integer order[], const fmi2Real value[]) {
  return forward(c, &InstanceLibraryApi::fmi2SetRealInputDerivatives, vr, nvr, order, value);
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                        const fmi2Integer order[], fmi2Real value[]) {
  return forward(c, &InstanceLibraryApi::fmi2GetRealOutputDerivatives, vr, nvr, order, value);
}

fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean noSetFMUStatePriorToCurrentPoint) {
  return forward(c, &InstanceLibraryApi::fmi2DoStep, currentCommunicationPoint, communicationStepSize,
                 noSetFMUStatePriorToCurrentPoint);
}

fmi2Status fmi2CancelStep(fmi2Component c) { return forward(c, &InstanceLibraryApi::fmi2CancelStep); }

fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind s, fmi2Status* value) {
  return forward(c, &InstanceLibraryApi::fmi2GetStatus, s, value);
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind s, fmi2Real* value) {
  return forward(c, &InstanceLibraryApi::fmi2GetRealStatus, s, value);
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind s, fmi2Integer* value) {
  return forward(c, &InstanceLibraryApi::fmi2GetIntegerStatus, s, value);
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind s, fmi2Boolean* value) {
  return forward(c, &InstanceLibraryApi::fmi2GetBooleanStatus, s, value);
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind s, fmi2String* value) {
  return forward(c, &InstanceLibraryApi::fmi2GetStringStatus, s, value);
}
}  // extern "C"
