// The 44 fmi2* functions of the FMU's instance library (every instance's
// code, and what it links: the simulator's engine over the host), as the
// loader finds them in each copy it loads of that library.
#pragma once

#include "fmu/fmi2_api.h"
#include "fmu/fmi3_api.h"
#include "fmu/fmi3_functions.h"

namespace fmu {

#ifdef _WIN32
constexpr const char* kInstanceLibraryFile = "varnholt_fmi2_instance.dll";
// The 3.0 FMU's: the 3.0 face over the same instance core.
constexpr const char* kInstance3LibraryFile = "varnholt_fmi3_instance.dll";
#else
constexpr const char* kInstanceLibraryFile = "varnholt_fmi2_instance.so";
constexpr const char* kInstance3LibraryFile = "varnholt_fmi3_instance.so";
#endif

// Which of the two a loader loads copies of.
enum class LibraryFace { kFmi2, kFmi3 };

struct InstanceLibraryApi {
  decltype(&::fmi2GetTypesPlatform) fmi2GetTypesPlatform = nullptr;
  decltype(&::fmi2GetVersion) fmi2GetVersion = nullptr;
  decltype(&::fmi2SetDebugLogging) fmi2SetDebugLogging = nullptr;
  decltype(&::fmi2Instantiate) fmi2Instantiate = nullptr;
  decltype(&::fmi2FreeInstance) fmi2FreeInstance = nullptr;
  decltype(&::fmi2SetupExperiment) fmi2SetupExperiment = nullptr;
  decltype(&::fmi2EnterInitializationMode) fmi2EnterInitializationMode = nullptr;
  decltype(&::fmi2ExitInitializationMode) fmi2ExitInitializationMode = nullptr;
  decltype(&::fmi2Terminate) fmi2Terminate = nullptr;
  decltype(&::fmi2Reset) fmi2Reset = nullptr;
  decltype(&::fmi2GetReal) fmi2GetReal = nullptr;
  decltype(&::fmi2GetInteger) fmi2GetInteger = nullptr;
  decltype(&::fmi2GetBoolean) fmi2GetBoolean = nullptr;
  decltype(&::fmi2GetString) fmi2GetString = nullptr;
  decltype(&::fmi2SetReal) fmi2SetReal = nullptr;
  decltype(&::fmi2SetInteger) fmi2SetInteger = nullptr;
  decltype(&::fmi2SetBoolean) fmi2SetBoolean = nullptr;
  decltype(&::fmi2SetString) fmi2SetString = nullptr;
  decltype(&::fmi2GetFMUstate) fmi2GetFMUstate = nullptr;
  decltype(&::fmi2SetFMUstate) fmi2SetFMUstate = nullptr;
  decltype(&::fmi2FreeFMUstate) fmi2FreeFMUstate = nullptr;
  decltype(&::fmi2SerializedFMUstateSize) fmi2SerializedFMUstateSize = nullptr;
  decltype(&::fmi2SerializeFMUstate) fmi2SerializeFMUstate = nullptr;
  decltype(&::fmi2DeSerializeFMUstate) fmi2DeSerializeFMUstate = nullptr;
  decltype(&::fmi2GetDirectionalDerivative) fmi2GetDirectionalDerivative = nullptr;
  decltype(&::fmi2EnterEventMode) fmi2EnterEventMode = nullptr;
  decltype(&::fmi2NewDiscreteStates) fmi2NewDiscreteStates = nullptr;
  decltype(&::fmi2EnterContinuousTimeMode) fmi2EnterContinuousTimeMode = nullptr;
  decltype(&::fmi2CompletedIntegratorStep) fmi2CompletedIntegratorStep = nullptr;
  decltype(&::fmi2SetTime) fmi2SetTime = nullptr;
  decltype(&::fmi2SetContinuousStates) fmi2SetContinuousStates = nullptr;
  decltype(&::fmi2GetDerivatives) fmi2GetDerivatives = nullptr;
  decltype(&::fmi2GetEventIndicators) fmi2GetEventIndicators = nullptr;
  decltype(&::fmi2GetContinuousStates) fmi2GetContinuousStates = nullptr;
  decltype(&::fmi2GetNominalsOfContinuousStates) fmi2GetNominalsOfContinuousStates = nullptr;
  decltype(&::fmi2SetRealInputDerivatives) fmi2SetRealInputDerivatives = nullptr;
  decltype(&::fmi2GetRealOutputDerivatives) fmi2GetRealOutputDerivatives = nullptr;
  decltype(&::fmi2DoStep) fmi2DoStep = nullptr;
  decltype(&::fmi2CancelStep) fmi2CancelStep = nullptr;
  decltype(&::fmi2GetStatus) fmi2GetStatus = nullptr;
  decltype(&::fmi2GetRealStatus) fmi2GetRealStatus = nullptr;
  decltype(&::fmi2GetIntegerStatus) fmi2GetIntegerStatus = nullptr;
  decltype(&::fmi2GetBooleanStatus) fmi2GetBooleanStatus = nullptr;
  decltype(&::fmi2GetStringStatus) fmi2GetStringStatus = nullptr;
};

// Calls visit(name, slot) for each of the 44, in the order of fmi2_api.h.
template <class Visit>
void for_each_function(InstanceLibraryApi& api, Visit&& visit) {
  visit("fmi2GetTypesPlatform", api.fmi2GetTypesPlatform);
  visit("fmi2GetVersion", api.fmi2GetVersion);
  visit("fmi2SetDebugLogging", api.fmi2SetDebugLogging);
  visit("fmi2Instantiate", api.fmi2Instantiate);
  visit("fmi2FreeInstance", api.fmi2FreeInstance);
  visit("fmi2SetupExperiment", api.fmi2SetupExperiment);
  visit("fmi2EnterInitializationMode", api.fmi2EnterInitializationMode);
  visit("fmi2ExitInitializationMode", api.fmi2ExitInitializationMode);
  visit("fmi2Terminate", api.fmi2Terminate);
  visit("fmi2Reset", api.fmi2Reset);
  visit("fmi2GetReal", api.fmi2GetReal);
  visit("fmi2GetInteger", api.fmi2GetInteger);
  visit("fmi2GetBoolean", api.fmi2GetBoolean);
  visit("fmi2GetString", api.fmi2GetString);
  visit("fmi2SetReal", api.fmi2SetReal);
  visit("fmi2SetInteger", api.fmi2SetInteger);
  visit("fmi2SetBoolean", api.fmi2SetBoolean);
  visit("fmi2SetString", api.fmi2SetString);
  visit("fmi2GetFMUstate", api.fmi2GetFMUstate);
  visit("fmi2SetFMUstate", api.fmi2SetFMUstate);
  visit("fmi2FreeFMUstate", api.fmi2FreeFMUstate);
  visit("fmi2SerializedFMUstateSize", api.fmi2SerializedFMUstateSize);
  visit("fmi2SerializeFMUstate", api.fmi2SerializeFMUstate);
  visit("fmi2DeSerializeFMUstate", api.fmi2DeSerializeFMUstate);
  visit("fmi2GetDirectionalDerivative", api.fmi2GetDirectionalDerivative);
  visit("fmi2EnterEventMode", api.fmi2EnterEventMode);
  visit("fmi2NewDiscreteStates", api.fmi2NewDiscreteStates);
  visit("fmi2EnterContinuousTimeMode", api.fmi2EnterContinuousTimeMode);
  visit("fmi2CompletedIntegratorStep", api.fmi2CompletedIntegratorStep);
  visit("fmi2SetTime", api.fmi2SetTime);
  visit("fmi2SetContinuousStates", api.fmi2SetContinuousStates);
  visit("fmi2GetDerivatives", api.fmi2GetDerivatives);
  visit("fmi2GetEventIndicators", api.fmi2GetEventIndicators);
  visit("fmi2GetContinuousStates", api.fmi2GetContinuousStates);
  visit("fmi2GetNominalsOfContinuousStates", api.fmi2GetNominalsOfContinuousStates);
  visit("fmi2SetRealInputDerivatives", api.fmi2SetRealInputDerivatives);
  visit("fmi2GetRealOutputDerivatives", api.fmi2GetRealOutputDerivatives);
  visit("fmi2DoStep", api.fmi2DoStep);
  visit("fmi2CancelStep", api.fmi2CancelStep);
  visit("fmi2GetStatus", api.fmi2GetStatus);
  visit("fmi2GetRealStatus", api.fmi2GetRealStatus);
  visit("fmi2GetIntegerStatus", api.fmi2GetIntegerStatus);
  visit("fmi2GetBooleanStatus", api.fmi2GetBooleanStatus);
  visit("fmi2GetStringStatus", api.fmi2GetStringStatus);
}

// The 75 fmi3* functions of the 3.0 instance library.
struct InstanceLibraryApi3 {
#define VARNHOLT_FMI3_SLOT(name) decltype(&::name) name = nullptr;
  VARNHOLT_FMI3_FUNCTIONS(VARNHOLT_FMI3_SLOT)
#undef VARNHOLT_FMI3_SLOT
};

template <class Visit>
void for_each_function(InstanceLibraryApi3& api, Visit&& visit) {
#define VARNHOLT_FMI3_VISIT(name) visit(#name, api.name);
  VARNHOLT_FMI3_FUNCTIONS(VARNHOLT_FMI3_VISIT)
#undef VARNHOLT_FMI3_VISIT
}

}  // namespace fmu
