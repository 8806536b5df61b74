// The fmi3* functions of the 3.0 FMU's Varnholt.so, its loader: instantiating
// and freeing take and give back a copy of the 3.0 instance library (as the
// 2.0 loader does with the 2.0 one); every other entry is that copy's,
// called with the instance's component there.
#include "fmu/fmi3_api.h"
#include "fmu/loader_components.h"

using fmu::forward3;
using fmu::InstanceLibraryApi3;

extern "C" {

const char* fmi3GetVersion(void) { return "3.0"; }

fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetDebugLogging, loggingOn, nCategories,
                  categories);
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible,
                                          fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage) {
  return fmu::instantiate_in_copy3("fmi3InstantiateModelExchange", instanceEnvironment, logMessage,
                                   loggingOn, [&](const InstanceLibraryApi3& api) {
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
  return fmu::instantiate_in_copy3(
      "fmi3InstantiateCoSimulation", instanceEnvironment, logMessage, loggingOn,
      [&](const InstanceLibraryApi3& api) {
        return api.fmi3InstantiateCoSimulation(
            instanceName, instantiationToken, resourcePath, visible, loggingOn, eventModeUsed,
            earlyReturnAllowed, requiredIntermediateVariables, nRequiredIntermediateVariables,
            instanceEnvironment, logMessage, intermediateUpdate);
      });
}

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

void fmi3FreeInstance(fmi3Instance instance) { fmu::free_in_copy3(instance); }

fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined,
                                       fmi3Float64 tolerance, fmi3Float64 startTime,
                                       fmi3Boolean stopTimeDefined, fmi3Float64 stopTime) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EnterInitializationMode, toleranceDefined,
                  tolerance, startTime, stopTimeDefined, stopTime);
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3ExitInitializationMode);
}

fmi3Status fmi3EnterEventMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EnterEventMode);
}

fmi3Status fmi3Terminate(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3Terminate);
}

fmi3Status fmi3Reset(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3Reset);
}

fmi3Status fmi3GetFloat32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Float32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetFloat32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetFloat32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Float32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetFloat32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Float64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetFloat64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Float64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetFloat64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                       size_t nValueReferences, fmi3Int8 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetInt8, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                       size_t nValueReferences, const fmi3Int8 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetInt8, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3UInt8 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetUInt8, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetUInt8(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3UInt8 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetUInt8, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3Int16 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetInt16, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3Int16 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetInt16, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetUInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, fmi3UInt16 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetUInt16, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetUInt16(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const fmi3UInt16 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetUInt16, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3Int32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetInt32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3Int32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetInt32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetUInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, fmi3UInt32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetUInt32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetUInt32(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const fmi3UInt32 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetUInt32, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3Int64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetInt64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3Int64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetInt64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetUInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, fmi3UInt64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetUInt64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetUInt64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const fmi3UInt64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetUInt64, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Boolean values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetBoolean, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Boolean values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetBoolean, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetString(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, fmi3String values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetString, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3SetString(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const fmi3String values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetString, valueReferences, nValueReferences,
                  values, nValues);
}

fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, size_t valueSizes[], fmi3Binary values[],
                         size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetBinary, valueReferences, nValueReferences,
                  valueSizes, values, nValues);
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const size_t valueSizes[],
                         const fmi3Binary values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetBinary, valueReferences, nValueReferences,
                  valueSizes, values, nValues);
}

fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3Clock values[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetClock, valueReferences, nValueReferences,
                  values);
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3Clock values[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetClock, valueReferences, nValueReferences,
                  values);
}

fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance,
                                               fmi3ValueReference valueReference,
                                               size_t* nDependencies) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetNumberOfVariableDependencies,
                  valueReference, nDependencies);
}

fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                       size_t elementIndicesOfDependent[],
                                       fmi3ValueReference independents[],
                                       size_t elementIndicesOfIndependents[],
                                       fmi3DependencyKind dependencyKinds[], size_t nDependencies) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetVariableDependencies, dependent,
                  elementIndicesOfDependent, independents, elementIndicesOfIndependents,
                  dependencyKinds, nDependencies);
}

fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* FMUState) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetFMUState, FMUState);
}

fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetFMUState, FMUState);
}

fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* FMUState) {
  return forward3(instance, &InstanceLibraryApi3::fmi3FreeFMUState, FMUState);
}

fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState, size_t* size) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SerializedFMUStateSize, FMUState, size);
}

fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState,
                                 fmi3Byte serializedState[], size_t size) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SerializeFMUState, FMUState, serializedState,
                  size);
}

fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte serializedState[],
                                   size_t size, fmi3FMUState* FMUState) {
  return forward3(instance, &InstanceLibraryApi3::fmi3DeserializeFMUState, serializedState, size,
                  FMUState);
}

fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                        size_t nUnknowns, const fmi3ValueReference knowns[],
                                        size_t nKnowns, const fmi3Float64 seed[], size_t nSeed,
                                        fmi3Float64 sensitivity[], size_t nSensitivity) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetDirectionalDerivative, unknowns, nUnknowns,
                  knowns, nKnowns, seed, nSeed, sensitivity, nSensitivity);
}

fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                    size_t nUnknowns, const fmi3ValueReference knowns[],
                                    size_t nKnowns, const fmi3Float64 seed[], size_t nSeed,
                                    fmi3Float64 sensitivity[], size_t nSensitivity) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetAdjointDerivative, unknowns, nUnknowns,
                  knowns, nKnowns, seed, nSeed, sensitivity, nSensitivity);
}

fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EnterConfigurationMode);
}

fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3ExitConfigurationMode);
}

fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, fmi3Float64 intervals[],
                                  fmi3IntervalQualifier qualifiers[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetIntervalDecimal, valueReferences,
                  nValueReferences, intervals, qualifiers);
}

fmi3Status fmi3GetIntervalFraction(fmi3Instance instance,
                                   const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, fmi3UInt64 counters[],
                                   fmi3UInt64 resolutions[], fmi3IntervalQualifier qualifiers[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetIntervalFraction, valueReferences,
                  nValueReferences, counters, resolutions, qualifiers);
}

fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, fmi3Float64 shifts[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetShiftDecimal, valueReferences,
                  nValueReferences, shifts);
}

fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, fmi3UInt64 counters[],
                                fmi3UInt64 resolutions[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetShiftFraction, valueReferences,
                  nValueReferences, counters, resolutions);
}

fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, const fmi3Float64 intervals[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetIntervalDecimal, valueReferences,
                  nValueReferences, intervals);
}

fmi3Status fmi3SetIntervalFraction(fmi3Instance instance,
                                   const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, const fmi3UInt64 counters[],
                                   const fmi3UInt64 resolutions[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetIntervalFraction, valueReferences,
                  nValueReferences, counters, resolutions);
}

fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, const fmi3Float64 shifts[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetShiftDecimal, valueReferences,
                  nValueReferences, shifts);
}

fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, const fmi3UInt64 counters[],
                                const fmi3UInt64 resolutions[]) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetShiftFraction, valueReferences,
                  nValueReferences, counters, resolutions);
}

fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EvaluateDiscreteStates);
}

fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate,
                                    fmi3Boolean* terminateSimulation,
                                    fmi3Boolean* nominalsOfContinuousStatesChanged,
                                    fmi3Boolean* valuesOfContinuousStatesChanged,
                                    fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime) {
  return forward3(instance, &InstanceLibraryApi3::fmi3UpdateDiscreteStates,
                  discreteStatesNeedUpdate, terminateSimulation, nominalsOfContinuousStatesChanged,
                  valuesOfContinuousStatesChanged, nextEventTimeDefined, nextEventTime);
}

fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EnterContinuousTimeMode);
}

fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance,
                                       fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi3Boolean* enterEventMode,
                                       fmi3Boolean* terminateSimulation) {
  return forward3(instance, &InstanceLibraryApi3::fmi3CompletedIntegratorStep,
                  noSetFMUStatePriorToCurrentPoint, enterEventMode, terminateSimulation);
}

fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetTime, time);
}

fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 continuousStates[],
                                   size_t nContinuousStates) {
  return forward3(instance, &InstanceLibraryApi3::fmi3SetContinuousStates, continuousStates,
                  nContinuousStates);
}

fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 derivatives[],
                                             size_t nContinuousStates) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetContinuousStateDerivatives, derivatives,
                  nContinuousStates);
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 eventIndicators[],
                                  size_t nEventIndicators) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetEventIndicators, eventIndicators,
                  nEventIndicators);
}

fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 continuousStates[],
                                   size_t nContinuousStates) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetContinuousStates, continuousStates,
                  nContinuousStates);
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64 nominals[],
                                             size_t nContinuousStates) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetNominalsOfContinuousStates, nominals,
                  nContinuousStates);
}

fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t* nEventIndicators) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetNumberOfEventIndicators, nEventIndicators);
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t* nContinuousStates) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetNumberOfContinuousStates,
                  nContinuousStates);
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance) {
  return forward3(instance, &InstanceLibraryApi3::fmi3EnterStepMode);
}

fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance,
                                    const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int32 orders[],
                                    fmi3Float64 values[], size_t nValues) {
  return forward3(instance, &InstanceLibraryApi3::fmi3GetOutputDerivatives, valueReferences,
                  nValueReferences, orders, values, nValues);
}

fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize,
                      fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                      fmi3Boolean* eventHandlingNeeded, fmi3Boolean* terminateSimulation,
                      fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
  return forward3(instance, &InstanceLibraryApi3::fmi3DoStep, currentCommunicationPoint,
                  communicationStepSize, noSetFMUStatePriorToCurrentPoint, eventHandlingNeeded,
                  terminateSimulation, earlyReturn, lastSuccessfulTime);
}

fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference clockReference,
                                      fmi3Float64 activationTime) {
  return forward3(instance, &InstanceLibraryApi3::fmi3ActivateModelPartition, clockReference,
                  activationTime);
}

}  // extern "C"
