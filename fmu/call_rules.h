// Which call is allowed in which mode of an instance, for which interface,
// and which calls belong to a capability the FMU does not offer: one table
// for each face of the instance core (FMI 2.0 and FMI 3.0).
#pragma once

#include "fmu/instance.h"

namespace fmu {

enum class Call {
  kSetDebugLogging,
  kSetupExperiment,
  kEnterInitializationMode,
  kExitInitializationMode,
  kTerminate,
  kReset,
  kGetReal,
  kGetInteger,
  kGetBoolean,
  kGetString,
  kSetReal,
  kSetInteger,
  kSetBoolean,
  kSetString,
  kGetFMUstate,
  kSetFMUstate,
  kFreeFMUstate,
  kSerializedFMUstateSize,
  kSerializeFMUstate,
  kDeSerializeFMUstate,
  kGetDirectionalDerivative,
  kEnterEventMode,
  kNewDiscreteStates,
  kEnterContinuousTimeMode,
  kCompletedIntegratorStep,
  kSetTime,
  kSetContinuousStates,
  kGetDerivatives,
  kGetEventIndicators,
  kGetContinuousStates,
  kGetNominalsOfContinuousStates,
  kSetRealInputDerivatives,
  kGetRealOutputDerivatives,
  kDoStep,
  kCancelStep,
  kGetStatus,
  kGetRealStatus,
  kGetIntegerStatus,
  kGetBooleanStatus,
  kGetStringStatus,
  // FMI 3.0 only (the calls above that 3.0 has too are named there by their
  // 3.0 names: kGetReal is fmi3GetFloat64).
  kGetNumberOfContinuousStates,
  kGetNumberOfEventIndicators,
  kUpdateDiscreteStates,
  kEvaluateDiscreteStates,
  kEnterStepMode,
  kGetOutputDerivatives,
  kGetAdjointDerivative,
  kGetNumberOfVariableDependencies,
  kGetVariableDependencies,
  kEnterConfigurationMode,
  kExitConfigurationMode,
  kActivateModelPartition,
  kGetClock,
  kSetClock,
  kGetIntervalDecimal,
  kGetIntervalFraction,
  kGetShiftDecimal,
  kGetShiftFraction,
  kSetIntervalDecimal,
  kSetIntervalFraction,
  kSetShiftDecimal,
  kSetShiftFraction,
  kGetFloat32,
  kSetFloat32,
  kGetInt8,
  kSetInt8,
  kGetUInt8,
  kSetUInt8,
  kGetInt16,
  kSetInt16,
  kGetUInt16,
  kSetUInt16,
  kGetUInt32,
  kSetUInt32,
  kGetInt64,
  kSetInt64,
  kGetUInt64,
  kSetUInt64,
  kGetBinary,
  kSetBinary,
};

// The interface an instance was made through.
enum class Face { kFmi2, kFmi3 };

struct CallRule {
  Call call;
  const char* name;         // "fmi2DoStep"
  unsigned modes;           // bit (1 << Mode) per mode it is allowed in
  int interface;            // -1 both, else the fmi2Type it belongs to
  const char* not_offered;  // why the FMU refuses it always; null when offered
  // Whatever goes wrong in it (out of memory included), the instance stays as
  // it was: it changes the instance only once everything it needs is made.
  // A failure of any other call stops the instance (error mode).
  bool keeps_instance = false;
};

// The row of `call` in the table of `face` (every call of a face has one).
const CallRule& rule_of(Call call, Face face = Face::kFmi2);

// Empty when `instance` may make the call now, else why not (without the
// call's name).
std::string refusal_of(const CallRule& rule, const Instance& instance);

}  // namespace fmu
