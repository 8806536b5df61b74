// The loaders' table: every function of each face's interface, one row each,
// in the order of its API header. OWN(name): an entry the loader answers
// itself (the version, instantiating, freeing); FORWARDED(name, n): an entry
// of n parameters (the instance first) that the loader passes on to the
// instance's copy of the instance library. From it come the slots a loader
// resolves in each copy (instance_library_api.h) and the loader's
// forwarding entries (VARNHOLT_FORWARDER), whose parameter types are the
// ones the API header declares for the name.
#pragma once

#include <cstddef>
#include <tuple>

// clang-format off
#define VARNHOLT_FMI2_FUNCTIONS(OWN, FORWARDED)                                                    \
  OWN(fmi2GetTypesPlatform) OWN(fmi2GetVersion) FORWARDED(fmi2SetDebugLogging, 4)                  \
  OWN(fmi2Instantiate) OWN(fmi2FreeInstance) FORWARDED(fmi2SetupExperiment, 6)                     \
  FORWARDED(fmi2EnterInitializationMode, 1) FORWARDED(fmi2ExitInitializationMode, 1)               \
  FORWARDED(fmi2Terminate, 1) FORWARDED(fmi2Reset, 1) FORWARDED(fmi2GetReal, 4)                    \
  FORWARDED(fmi2GetInteger, 4) FORWARDED(fmi2GetBoolean, 4) FORWARDED(fmi2GetString, 4)            \
  FORWARDED(fmi2SetReal, 4) FORWARDED(fmi2SetInteger, 4) FORWARDED(fmi2SetBoolean, 4)              \
  FORWARDED(fmi2SetString, 4) FORWARDED(fmi2GetFMUstate, 2) FORWARDED(fmi2SetFMUstate, 2)          \
  FORWARDED(fmi2FreeFMUstate, 2) FORWARDED(fmi2SerializedFMUstateSize, 3)                          \
  FORWARDED(fmi2SerializeFMUstate, 4) FORWARDED(fmi2DeSerializeFMUstate, 4)                        \
  FORWARDED(fmi2GetDirectionalDerivative, 7) FORWARDED(fmi2EnterEventMode, 1)                      \
  FORWARDED(fmi2NewDiscreteStates, 2) FORWARDED(fmi2EnterContinuousTimeMode, 1)                    \
  FORWARDED(fmi2CompletedIntegratorStep, 4) FORWARDED(fmi2SetTime, 2)                              \
  FORWARDED(fmi2SetContinuousStates, 3) FORWARDED(fmi2GetDerivatives, 3)                           \
  FORWARDED(fmi2GetEventIndicators, 3) FORWARDED(fmi2GetContinuousStates, 3)                       \
  FORWARDED(fmi2GetNominalsOfContinuousStates, 3) FORWARDED(fmi2SetRealInputDerivatives, 5)        \
  FORWARDED(fmi2GetRealOutputDerivatives, 5) FORWARDED(fmi2DoStep, 4)                              \
  FORWARDED(fmi2CancelStep, 1) FORWARDED(fmi2GetStatus, 3) FORWARDED(fmi2GetRealStatus, 3)         \
  FORWARDED(fmi2GetIntegerStatus, 3) FORWARDED(fmi2GetBooleanStatus, 3)                            \
  FORWARDED(fmi2GetStringStatus, 3)

// Five rows here are OWN and the other 70 FORWARDED. An entry can be FORWARDED only if its first
// parameter is the instance and it returns the face's status, because fmu::forward takes a slot of
// that shape: fmi3GetVersion has no instance, the three instantiating entries have none yet, and
// fmi3FreeInstance returns no status and must also end the component. OWN rows get a slot too, and
// the loader's own entries call through some of those. A row added here makes the loader refuse,
// at instantiation, an instance library that does not export that name.
#define VARNHOLT_FMI3_FUNCTIONS(OWN, FORWARDED)                                                    \
  OWN(fmi3GetVersion) FORWARDED(fmi3SetDebugLogging, 4) OWN(fmi3InstantiateModelExchange)          \
  OWN(fmi3InstantiateCoSimulation) OWN(fmi3InstantiateScheduledExecution) OWN(fmi3FreeInstance)    \
  FORWARDED(fmi3EnterInitializationMode, 6) FORWARDED(fmi3ExitInitializationMode, 1)               \
  FORWARDED(fmi3EnterEventMode, 1) FORWARDED(fmi3Terminate, 1) FORWARDED(fmi3Reset, 1)             \
  FORWARDED(fmi3GetFloat32, 5) FORWARDED(fmi3SetFloat32, 5) FORWARDED(fmi3GetFloat64, 5)           \
  FORWARDED(fmi3SetFloat64, 5) FORWARDED(fmi3GetInt8, 5) FORWARDED(fmi3SetInt8, 5)                 \
  FORWARDED(fmi3GetUInt8, 5) FORWARDED(fmi3SetUInt8, 5) FORWARDED(fmi3GetInt16, 5)                 \
  FORWARDED(fmi3SetInt16, 5) FORWARDED(fmi3GetUInt16, 5) FORWARDED(fmi3SetUInt16, 5)               \
  FORWARDED(fmi3GetInt32, 5) FORWARDED(fmi3SetInt32, 5) FORWARDED(fmi3GetUInt32, 5)                \
  FORWARDED(fmi3SetUInt32, 5) FORWARDED(fmi3GetInt64, 5) FORWARDED(fmi3SetInt64, 5)                \
  FORWARDED(fmi3GetUInt64, 5) FORWARDED(fmi3SetUInt64, 5) FORWARDED(fmi3GetBoolean, 5)             \
  FORWARDED(fmi3SetBoolean, 5) FORWARDED(fmi3GetString, 5) FORWARDED(fmi3SetString, 5)             \
  FORWARDED(fmi3GetBinary, 6) FORWARDED(fmi3SetBinary, 6) FORWARDED(fmi3GetClock, 4)               \
  FORWARDED(fmi3SetClock, 4) FORWARDED(fmi3GetNumberOfVariableDependencies, 3)                     \
  FORWARDED(fmi3GetVariableDependencies, 7) FORWARDED(fmi3GetFMUState, 2)                          \
  FORWARDED(fmi3SetFMUState, 2) FORWARDED(fmi3FreeFMUState, 2)                                     \
  FORWARDED(fmi3SerializedFMUStateSize, 3) FORWARDED(fmi3SerializeFMUState, 4)                     \
  FORWARDED(fmi3DeserializeFMUState, 4) FORWARDED(fmi3GetDirectionalDerivative, 9)                 \
  FORWARDED(fmi3GetAdjointDerivative, 9) FORWARDED(fmi3EnterConfigurationMode, 1)                  \
  FORWARDED(fmi3ExitConfigurationMode, 1) FORWARDED(fmi3GetIntervalDecimal, 5)                     \
  FORWARDED(fmi3GetIntervalFraction, 6) FORWARDED(fmi3GetShiftDecimal, 4)                          \
  FORWARDED(fmi3GetShiftFraction, 5) FORWARDED(fmi3SetIntervalDecimal, 4)                          \
  FORWARDED(fmi3SetIntervalFraction, 5) FORWARDED(fmi3SetShiftDecimal, 4)                          \
  FORWARDED(fmi3SetShiftFraction, 5) FORWARDED(fmi3EvaluateDiscreteStates, 1)                      \
  FORWARDED(fmi3UpdateDiscreteStates, 7) FORWARDED(fmi3EnterContinuousTimeMode, 1)                 \
  FORWARDED(fmi3CompletedIntegratorStep, 4) FORWARDED(fmi3SetTime, 2)                              \
  FORWARDED(fmi3SetContinuousStates, 3) FORWARDED(fmi3GetContinuousStateDerivatives, 3)            \
  FORWARDED(fmi3GetEventIndicators, 3) FORWARDED(fmi3GetContinuousStates, 3)                       \
  FORWARDED(fmi3GetNominalsOfContinuousStates, 3) FORWARDED(fmi3GetNumberOfEventIndicators, 2)     \
  FORWARDED(fmi3GetNumberOfContinuousStates, 2) FORWARDED(fmi3EnterStepMode, 1)                    \
  FORWARDED(fmi3GetOutputDerivatives, 6) FORWARDED(fmi3DoStep, 8)                                  \
  FORWARDED(fmi3ActivateModelPartition, 3)
// clang-format on

namespace fmu {

// The type of an entry of the interface: its result and its parameters.
template <class Entry>
struct EntryType;
// Matches the plain function pointer that decltype(&::name) gives, deducing R and P from the
// header's declaration. The primary template has no definition, so a type of another form stops
// the build. Result does more than name the return type: CopyApiOf picks the face by it, so an
// entry returning fmi2Status is looked up in InstanceLibraryApi and one returning fmi3Status in
// InstanceLibraryApi3.
template <class R, class... P>
struct EntryType<R (*)(P...)> {
  using Result = R;
  // Counts the instance as well, as the n of a table row does: fmi2SetTime takes the component and
  // the time, so this is 2 and its row says 2. VARNHOLT_FORWARDER compares the two at compile
  // time.
  static constexpr size_t parameters = sizeof...(P);
  // Counts from 0, the instance being 0: for fmi2SetTime, Parameter<1> is the type of the time. An
  // index past the last parameter does not compile, so a row whose n is too large already fails in
  // its parameter list. Array parameters come out as pointers, as they do in any function type.
  template <size_t i>
  using Parameter = std::tuple_element_t<i, std::tuple<P...>>;
};

}  // namespace fmu

// A FORWARDED row's entry: the entry of that name of the instance's copy,
// called with the instance's component there (fmu::forward).
#define VARNHOLT_FORWARDER(name, n)                                                            \
  ::fmu::EntryType<decltype(&::name)>::Result name(VARNHOLT_PARAMETERS_##n(name)) {            \
    static_assert(::fmu::EntryType<decltype(&::name)>::parameters == n,                        \
                  #name " has another count");                                                 \
    return ::fmu::forward(&::fmu::CopyApiOf<decltype(&::name)>::name, VARNHOLT_ARGUMENTS_##n); \
  }
// An OWN row's: the loader defines it by hand.
#define VARNHOLT_NOT_FORWARDED(name)

// The parameters a0, a1, ... of the entry `name`, of the types it is declared with.
#define VARNHOLT_PARAMETER(name, i) ::fmu::EntryType<decltype(&::name)>::Parameter<i> a##i
// The end of the chain: a0 is the instance. Each longer list is the one before it plus one
// parameter, under a macro name of its own, since a macro is not expanded again inside itself.
// VARNHOLT_FORWARDER pastes n onto the name, so a row must give n as a plain digit. These lists
// may stand below the forwarder because macros are looked up where it is used.
#define VARNHOLT_PARAMETERS_1(name) VARNHOLT_PARAMETER(name, 0)
#define VARNHOLT_PARAMETERS_2(name) VARNHOLT_PARAMETERS_1(name), VARNHOLT_PARAMETER(name, 1)
#define VARNHOLT_PARAMETERS_3(name) VARNHOLT_PARAMETERS_2(name), VARNHOLT_PARAMETER(name, 2)
#define VARNHOLT_PARAMETERS_4(name) VARNHOLT_PARAMETERS_3(name), VARNHOLT_PARAMETER(name, 3)
#define VARNHOLT_PARAMETERS_5(name) VARNHOLT_PARAMETERS_4(name), VARNHOLT_PARAMETER(name, 4)
#define VARNHOLT_PARAMETERS_6(name) VARNHOLT_PARAMETERS_5(name), VARNHOLT_PARAMETER(name, 5)
// The longest list the 2.0 table needs, for fmi2GetDirectionalDerivative; the two after it serve
// 3.0 rows alone.
#define VARNHOLT_PARAMETERS_7(name) VARNHOLT_PARAMETERS_6(name), VARNHOLT_PARAMETER(name, 6)
#define VARNHOLT_PARAMETERS_8(name) VARNHOLT_PARAMETERS_7(name), VARNHOLT_PARAMETER(name, 7)
// For fmi3GetDirectionalDerivative and fmi3GetAdjointDerivative. An entry of ten parameters would
// need a tenth macro in this chain and in the arguments' chain below.
#define VARNHOLT_PARAMETERS_9(name) VARNHOLT_PARAMETERS_8(name), VARNHOLT_PARAMETER(name, 8)
// The names must stay those VARNHOLT_PARAMETER declares. In fmu::forward a0 becomes `c`, which is
// looked up and replaced by the inner component; a1 and later pass unchanged. Their types are
// deduced from the slot and from the arguments alike and must agree, which holds because both come
// from the same declaration.
#define VARNHOLT_ARGUMENTS_1 a0
#define VARNHOLT_ARGUMENTS_2 VARNHOLT_ARGUMENTS_1, a1
// For fmi2GetDerivatives, a row of 3, the call becomes forward(slot, a0, a1, a2), and the copy's
// entry receives (inner, a1, a2).
#define VARNHOLT_ARGUMENTS_3 VARNHOLT_ARGUMENTS_2, a2
#define VARNHOLT_ARGUMENTS_4 VARNHOLT_ARGUMENTS_3, a3
#define VARNHOLT_ARGUMENTS_5 VARNHOLT_ARGUMENTS_4, a4
#define VARNHOLT_ARGUMENTS_6 VARNHOLT_ARGUMENTS_5, a5
#define VARNHOLT_ARGUMENTS_7 VARNHOLT_ARGUMENTS_6, a6
#define VARNHOLT_ARGUMENTS_8 VARNHOLT_ARGUMENTS_7, a7
#define VARNHOLT_ARGUMENTS_9 VARNHOLT_ARGUMENTS_8, a8
