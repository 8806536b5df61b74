// Which fmi2* call is allowed in which mode of an instance, for which
// interface, and which calls belong to a capability the FMU does not offer.
#pragma once

#include "fmu/instance.h"

namespace fmu {

enum class Call {
  kSetDebugLogging, kSetupExperiment, kEnterInitializationMode, kExitInitializationMode,
  kTerminate, kReset, kGetReal, kGetInteger, kGetBoolean, kGetString, kSetReal, kSetInteger,
  kSetBoolean, kSetString, kGetFMUstate, kSetFMUstate, kFreeFMUstate, kSerializedFMUstateSize,
  kSerializeFMUstate, kDeSerializeFMUstate, kGetDirectionalDerivative,
  kEnterEventMode, kNewDiscreteStates, kEnterContinuousTimeMode, kCompletedIntegratorStep,
  kSetTime, kSetContinuousStates, kGetDerivatives, kGetEventIndicators, kGetContinuousStates,
  kGetNominalsOfContinuousStates,
  kSetRealInputDerivatives, kGetRealOutputDerivatives, kDoStep, kCancelStep, kGetStatus,
  kGetRealStatus, kGetIntegerStatus, kGetBooleanStatus, kGetStringStatus,
};

struct CallRule {
  Call call;
  const char* name;      // "fmi2DoStep"
  unsigned modes;        // bit (1 << Mode) per mode it is allowed in
  int interface;         // -1 both, else the fmi2Type it belongs to
  const char* not_offered;  // why the FMU refuses it always; null when offered
  // Whatever goes wrong in it (out of memory included), the instance stays as
  // it was: it changes the instance only once everything it needs is made.
  // A failure of any other call stops the instance (error mode).
  bool keeps_instance = false;
};

const CallRule& rule_of(Call call);

// Empty when `instance` may make the call now, else why not (without the
// call's name).
std::string refusal_of(const CallRule& rule, const Instance& instance);

}  // namespace fmu
