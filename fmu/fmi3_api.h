// The FMI 3.0 C interface as the FMU implements it: its types and the
// functions every FMU exports, each with C linkage. Written from the
// standard's function list (docs/fmi3.md): the names, argument order and
// types are the binary contract an importer resolves the library by.
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The three handles are one and the same type, void*, so the compiler accepts an FMU state where
// an instance is due. Only the argument order keeps them apart.
typedef void* fmi3Instance;
typedef void* fmi3InstanceEnvironment;
typedef void* fmi3FMUState;
// References are unsigned 32-bit numbers, while the counts that go with them are size_t, so the
// two should not share a variable.
typedef uint32_t fmi3ValueReference;
typedef float fmi3Float32;
typedef double fmi3Float64;
// The stdint.h names fix the width whatever the platform, which int or long would not. Importer
// and FMU must agree on it, since arrays of these types cross the library border as bare pointers.
typedef int8_t fmi3Int8;
typedef uint8_t fmi3UInt8;
typedef int16_t fmi3Int16;
typedef uint16_t fmi3UInt16;
typedef int32_t fmi3Int32;
typedef uint32_t fmi3UInt32;
typedef int64_t fmi3Int64;
typedef uint64_t fmi3UInt64;
// A Boolean is a bool here but an int in FMI 2.0. An array of one cannot be passed as an array of
// the other by casting the pointer; the elements have to be converted one by one.
typedef bool fmi3Boolean;
typedef char fmi3Char;
// The characters are const, so whoever receives a string may read but not alter it. In "const
// fmi3String categories[]" the pointers in the array are const as well.
typedef const fmi3Char* fmi3String;
typedef uint8_t fmi3Byte;
// A zero byte may be part of the data, so the end cannot be found from the pointer alone. That is
// why fmi3GetBinary and fmi3SetBinary carry an array of sizes.
typedef const fmi3Byte* fmi3Binary;
// This is the same type as fmi3Boolean, so C++ overloads or templates cannot tell a clock from a
// Boolean.
typedef bool fmi3Clock;

// In C the words true and false come from stdbool.h, which is why it is included above for that
// language only.
#define fmi3True true
#define fmi3False false

// The enumerators count up from 0, so their order is part of the binary contract: fmi3OK is 0,
// fmi3Discard 2 and fmi3Fatal 4. One inserted in the middle would change the meaning of the later
// numbers for importers already built. FMI 2.0's pending status has no counterpart here.
typedef enum { fmi3OK, fmi3Warning, fmi3Discard, fmi3Error, fmi3Fatal } fmi3Status;
// The numbers run from 0 for fmi3Independent to 5 for fmi3Dependent, and they reach the importer
// through the dependencyKinds array, so the order must stay.
typedef enum {
  fmi3Independent,
  fmi3Constant,
  fmi3Fixed,
  fmi3Tunable,
  fmi3Discrete,
  fmi3Dependent
} fmi3DependencyKind;
// fmi3IntervalNotYetKnown is 0, so a qualifier array filled with zeros reads as "not yet known"
// and not as a valid interval.
typedef enum {
  fmi3IntervalNotYetKnown,
  fmi3IntervalUnchanged,
  fmi3IntervalChanged
} fmi3IntervalQualifier;

// The environment is the importer's own pointer, given at instantiation and handed back as the
// first argument, so the importer can find its data again. There are no variable arguments as in
// the FMI 2.0 logger: the message must be complete text before the call.
typedef void (*fmi3LogMessageCallback)(fmi3InstanceEnvironment instanceEnvironment,
                                       fmi3Status status, fmi3String category, fmi3String message);
// Only the environment is passed. The callback does not say which clock it is about, so the
// importer has to ask for that through other calls.
typedef void (*fmi3ClockUpdateCallback)(fmi3InstanceEnvironment instanceEnvironment);
// The parameters up to canReturnEarly inform the importer. The last two are pointers through which
// it answers: whether it wants the step to end early, and at what time.
typedef void (*fmi3IntermediateUpdateCallback)(
    fmi3InstanceEnvironment instanceEnvironment, fmi3Float64 intermediateUpdateTime,
    fmi3Boolean intermediateVariableSetRequested, fmi3Boolean intermediateVariableGetAllowed,
    fmi3Boolean intermediateStepFinished, fmi3Boolean canReturnEarly,
    fmi3Boolean* earlyReturnRequested, fmi3Float64* earlyReturnTime);
// The lock callbacks take no environment, so from the arguments the importer cannot tell which
// instance is calling.
typedef void (*fmi3LockPreemptionCallback)(void);
typedef void (*fmi3UnlockPreemptionCallback)(void);

// Every function is seen from outside the library, whatever the build hides.
#define FMI3_EXPORT __attribute__((visibility("default")))

// Common functions.
FMI3_EXPORT const char* fmi3GetVersion(void);
// nCategories is the length of the categories array, which has no end mark of its own.
FMI3_EXPORT fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn,
                                           size_t nCategories, const fmi3String categories[]);
// Each kind of interface has its own instantiate function, where FMI 2.0 has one with a type
// argument. The result is a handle and not a status, so a failure can show only as a null pointer,
// and its reason only through logMessage.
FMI3_EXPORT fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName,
                                                      fmi3String instantiationToken,
                                                      fmi3String resourcePath, fmi3Boolean visible,
                                                      fmi3Boolean loggingOn,
                                                      fmi3InstanceEnvironment instanceEnvironment,
                                                      fmi3LogMessageCallback logMessage);
// The two further flags, the list of intermediate variables and the intermediateUpdate callback
// appear in this instantiate function only. The list's length is nRequiredIntermediateVariables.
FMI3_EXPORT fmi3Instance fmi3InstantiateCoSimulation(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3Boolean eventModeUsed,
    fmi3Boolean earlyReturnAllowed, const fmi3ValueReference requiredIntermediateVariables[],
    size_t nRequiredIntermediateVariables, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3IntermediateUpdateCallback intermediateUpdate);
// The three callbacks after logMessage are peculiar to this kind. Two of them have identical
// types, so swapping lock and unlock would compile without a word.
FMI3_EXPORT fmi3Instance fmi3InstantiateScheduledExecution(
    fmi3String instanceName, fmi3String instantiationToken, fmi3String resourcePath,
    fmi3Boolean visible, fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
    fmi3LogMessageCallback logMessage, fmi3ClockUpdateCallback clockUpdate,
    fmi3LockPreemptionCallback lockPreemption, fmi3UnlockPreemptionCallback unlockPreemption);
// Nothing is returned, so a caller cannot learn of a failure here. The handle must not be used
// afterwards.
FMI3_EXPORT void fmi3FreeInstance(fmi3Instance instance);
// This call also carries what fmi2SetupExperiment takes in FMI 2.0. Tolerance and stop time count
// only if the flag before them is true; the start time has no flag and always counts.
FMI3_EXPORT fmi3Status fmi3EnterInitializationMode(fmi3Instance instance,
                                                   fmi3Boolean toleranceDefined,
                                                   fmi3Float64 tolerance, fmi3Float64 startTime,
                                                   fmi3Boolean stopTimeDefined,
                                                   fmi3Float64 stopTime);
FMI3_EXPORT fmi3Status fmi3ExitInitializationMode(fmi3Instance instance);
FMI3_EXPORT fmi3Status fmi3EnterEventMode(fmi3Instance instance);
FMI3_EXPORT fmi3Status fmi3Terminate(fmi3Instance instance);
// The handle is passed by value, so the importer keeps using the same one after a reset.
FMI3_EXPORT fmi3Status fmi3Reset(fmi3Instance instance);

// Getting and setting values: nValues counts the elements of every array.
#define VARNHOLT_FMI3_GET_SET(Name, T)                                                       \
  FMI3_EXPORT fmi3Status fmi3Get##Name(fmi3Instance instance,                                \
                                       const fmi3ValueReference valueReferences[],           \
                                       size_t nValueReferences, T values[], size_t nValues); \
  FMI3_EXPORT fmi3Status fmi3Set##Name(fmi3Instance instance,                                \
                                       const fmi3ValueReference valueReferences[],           \
                                       size_t nValueReferences, const T values[], size_t nValues);
// Each of these twelve lines declares a getter and a setter, 24 functions in all; Float32 gives
// fmi3GetFloat32 and fmi3SetFloat32. The two counts differ once a variable is an array: two
// references, to an array of 3 and a scalar, make nValueReferences 2 and nValues 4.
VARNHOLT_FMI3_GET_SET(Float32, fmi3Float32)
VARNHOLT_FMI3_GET_SET(Float64, fmi3Float64)
VARNHOLT_FMI3_GET_SET(Int8, fmi3Int8)
VARNHOLT_FMI3_GET_SET(UInt8, fmi3UInt8)
VARNHOLT_FMI3_GET_SET(Int16, fmi3Int16)
VARNHOLT_FMI3_GET_SET(UInt16, fmi3UInt16)
VARNHOLT_FMI3_GET_SET(Int32, fmi3Int32)
VARNHOLT_FMI3_GET_SET(UInt32, fmi3UInt32)
VARNHOLT_FMI3_GET_SET(Int64, fmi3Int64)
VARNHOLT_FMI3_GET_SET(UInt64, fmi3UInt64)
VARNHOLT_FMI3_GET_SET(Boolean, fmi3Boolean)
VARNHOLT_FMI3_GET_SET(String, fmi3String)
#undef VARNHOLT_FMI3_GET_SET
FMI3_EXPORT fmi3Status fmi3GetBinary(fmi3Instance instance,
                                     const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, size_t valueSizes[],
                                     fmi3Binary values[], size_t nValues);
// Binaries stay outside the macro because of the extra valueSizes array: valueSizes[i] is the
// number of bytes behind values[i]. It is const here, while the getter fills it in.
FMI3_EXPORT fmi3Status fmi3SetBinary(fmi3Instance instance,
                                     const fmi3ValueReference valueReferences[],
                                     size_t nValueReferences, const size_t valueSizes[],
                                     const fmi3Binary values[], size_t nValues);
// There is no nValues, since a clock has one value per reference: values[i] belongs to
// valueReferences[i].
FMI3_EXPORT fmi3Status fmi3GetClock(fmi3Instance instance,
                                    const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, fmi3Clock values[]);
FMI3_EXPORT fmi3Status fmi3SetClock(fmi3Instance instance,
                                    const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Clock values[]);

// The importer provides the arrays for fmi3GetVariableDependencies, so it asks for their length
// here first and allocates before the second call.
FMI3_EXPORT fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance,
                                                           fmi3ValueReference valueReference,
                                                           size_t* nDependencies);
// The four arrays run in parallel, nDependencies long: entry i of each describes the same
// dependency. Only dependent and the count go in; the arrays are results.
FMI3_EXPORT fmi3Status fmi3GetVariableDependencies(
    fmi3Instance instance, fmi3ValueReference dependent, size_t elementIndicesOfDependent[],
    fmi3ValueReference independents[], size_t elementIndicesOfIndependents[],
    fmi3DependencyKind dependencyKinds[], size_t nDependencies);

// FMU states.
FMI3_EXPORT fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
// The state is passed by value here, whereas getting, freeing and deserializing take a pointer to
// it because they may change the importer's handle.
FMI3_EXPORT fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState);
FMI3_EXPORT fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* FMUState);
// Call this before fmi3SerializeFMUState, whose buffer the importer has to provide in at least
// this size.
FMI3_EXPORT fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState,
                                                  size_t* size);
FMI3_EXPORT fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState,
                                             fmi3Byte serializedState[], size_t size);
// The spelling differs from FMI 2.0's fmi2DeSerializeFMUstate in the small s and the capital S of
// State. Importers look symbols up by exact name, so neither may be evened out.
FMI3_EXPORT fmi3Status fmi3DeserializeFMUState(fmi3Instance instance,
                                               const fmi3Byte serializedState[], size_t size,
                                               fmi3FMUState* FMUState);

// Derivatives of outputs by inputs.
FMI3_EXPORT fmi3Status fmi3GetDirectionalDerivative(
    fmi3Instance instance, const fmi3ValueReference unknowns[], size_t nUnknowns,
    const fmi3ValueReference knowns[], size_t nKnowns, const fmi3Float64 seed[], size_t nSeed,
    fmi3Float64 sensitivity[], size_t nSensitivity);
// The parameter types match those of fmi3GetDirectionalDerivative, but the roles of the arrays
// swap. With 3 scalar knowns and 2 scalar unknowns, the directional call takes 3 seeds and returns
// 2 sensitivities, and the adjoint call takes 2 and returns 3.
FMI3_EXPORT fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance,
                                                const fmi3ValueReference unknowns[],
                                                size_t nUnknowns, const fmi3ValueReference knowns[],
                                                size_t nKnowns, const fmi3Float64 seed[],
                                                size_t nSeed, fmi3Float64 sensitivity[],
                                                size_t nSensitivity);

// Configuration mode, clocks and discrete states.
FMI3_EXPORT fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance);
FMI3_EXPORT fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance);
// Both result arrays have nValueReferences elements. An interval should be read together with its
// qualifier, which tells whether there is a new one at all.
FMI3_EXPORT fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance,
                                              const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences, fmi3Float64 intervals[],
                                              fmi3IntervalQualifier qualifiers[]);
// The interval is counters[i] divided by resolutions[i]. The fraction can state 1/3 exactly, as
// counter 1 and resolution 3, where a fmi3Float64 would round it.
FMI3_EXPORT fmi3Status fmi3GetIntervalFraction(fmi3Instance instance,
                                               const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, fmi3UInt64 counters[],
                                               fmi3UInt64 resolutions[],
                                               fmi3IntervalQualifier qualifiers[]);
// Shifts come without qualifiers, so the status is the only word on whether they are valid.
FMI3_EXPORT fmi3Status fmi3GetShiftDecimal(fmi3Instance instance,
                                           const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, fmi3Float64 shifts[]);
FMI3_EXPORT fmi3Status fmi3GetShiftFraction(fmi3Instance instance,
                                            const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, fmi3UInt64 counters[],
                                            fmi3UInt64 resolutions[]);
// The setters have no qualifiers either: what the importer passes is simply the interval.
FMI3_EXPORT fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance,
                                              const fmi3ValueReference valueReferences[],
                                              size_t nValueReferences,
                                              const fmi3Float64 intervals[]);
FMI3_EXPORT fmi3Status fmi3SetIntervalFraction(fmi3Instance instance,
                                               const fmi3ValueReference valueReferences[],
                                               size_t nValueReferences, const fmi3UInt64 counters[],
                                               const fmi3UInt64 resolutions[]);
FMI3_EXPORT fmi3Status fmi3SetShiftDecimal(fmi3Instance instance,
                                           const fmi3ValueReference valueReferences[],
                                           size_t nValueReferences, const fmi3Float64 shifts[]);
FMI3_EXPORT fmi3Status fmi3SetShiftFraction(fmi3Instance instance,
                                            const fmi3ValueReference valueReferences[],
                                            size_t nValueReferences, const fmi3UInt64 counters[],
                                            const fmi3UInt64 resolutions[]);
FMI3_EXPORT fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance);
// Six separate pointers replace the event info record of FMI 2.0. Four of them are alike in type
// to their neighbours, so only the order tells the flags apart.
FMI3_EXPORT fmi3Status fmi3UpdateDiscreteStates(
    fmi3Instance instance, fmi3Boolean* discreteStatesNeedUpdate, fmi3Boolean* terminateSimulation,
    fmi3Boolean* nominalsOfContinuousStatesChanged, fmi3Boolean* valuesOfContinuousStatesChanged,
    fmi3Boolean* nextEventTimeDefined, fmi3Float64* nextEventTime);

// Model exchange.
FMI3_EXPORT fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance);
// The first flag is an input, passed by value; the two pointers after it carry the answers back.
FMI3_EXPORT fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance,
                                                   fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                                   fmi3Boolean* enterEventMode,
                                                   fmi3Boolean* terminateSimulation);
FMI3_EXPORT fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time);
// The count goes along with the array so that the receiver can compare it with its own number of
// states.
FMI3_EXPORT fmi3Status fmi3SetContinuousStates(fmi3Instance instance,
                                               const fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
FMI3_EXPORT fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance,
                                                         fmi3Float64 derivatives[],
                                                         size_t nContinuousStates);
FMI3_EXPORT fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 eventIndicators[],
                                              size_t nEventIndicators);
FMI3_EXPORT fmi3Status fmi3GetContinuousStates(fmi3Instance instance,
                                               fmi3Float64 continuousStates[],
                                               size_t nContinuousStates);
FMI3_EXPORT fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance,
                                                         fmi3Float64 nominals[],
                                                         size_t nContinuousStates);
// The importer needs this number to size the array for fmi3GetEventIndicators, as it needs the
// next one for the state, derivative and nominal arrays.
FMI3_EXPORT fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance,
                                                      size_t* nEventIndicators);
FMI3_EXPORT fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance,
                                                       size_t* nContinuousStates);

// Co-simulation.
FMI3_EXPORT fmi3Status fmi3EnterStepMode(fmi3Instance instance);
// orders[i] belongs to valueReferences[i], so its length is nValueReferences, while values has
// nValues elements.
FMI3_EXPORT fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance,
                                                const fmi3ValueReference valueReferences[],
                                                size_t nValueReferences, const fmi3Int32 orders[],
                                                fmi3Float64 values[], size_t nValues);
// The step reports through four pointers besides its status. The last successful time comes back
// directly, where FMI 2.0 has a separate call for it, fmi2GetRealStatus.
FMI3_EXPORT fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                                  fmi3Float64 communicationStepSize,
                                  fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                  fmi3Boolean* eventHandlingNeeded,
                                  fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn,
                                  fmi3Float64* lastSuccessfulTime);

// Scheduled execution.
FMI3_EXPORT fmi3Status fmi3ActivateModelPartition(fmi3Instance instance,
                                                  fmi3ValueReference clockReference,
                                                  fmi3Float64 activationTime);

#ifdef __cplusplus
}
#endif
