// The table of calls, modes and capabilities.
#include "fmu/call_rules.h"

#include <string>

#include "fmu/call_rule_rows.h"
#include "fmu/fmi3_call_rules.h"

namespace fmu {

namespace {

using namespace rule_rows;

// Decides whether an instance may make a given call now, and words the reason when it may not. The
// knowledge sits in a constant table with one row per FMI 2.0 call; rule_of finds the row, going
// to the FMI 3.0 table for that face, and refusal_of weighs it against the instance's type and
// current mode. Neither function changes the instance. This text is shared by the rows that refuse
// for the same reason.
constexpr const char* kNoAsynchronousSteps =
    "the FMU steps synchronously (canRunAsynchronuously is false): no step is ever pending";

// Each row gives the call, its name, the mask of allowed modes, the interface, the reason it is
// not offered, and optionally keeps_instance, which is false when left out. A mask of 0 goes with
// a reason in every such row, so the caller hears that reason and not a complaint about the mode.
// Rows are found by their call, so their order is free except for the first, which row_of falls
// back on.
constexpr CallRule kRules[] = {
    {Call::kSetDebugLogging, "fmi2SetDebugLogging", kAll, kBoth, nullptr, true},
    {Call::kSetupExperiment, "fmi2SetupExperiment", I, kBoth, nullptr},
    {Call::kEnterInitializationMode, "fmi2EnterInitializationMode", I, kBoth, nullptr},
    {Call::kExitInitializationMode, "fmi2ExitInitializationMode", N, kBoth, nullptr},
    {Call::kTerminate, "fmi2Terminate", S | E | C, kBoth, nullptr},
    {Call::kReset, "fmi2Reset", kAll, kBoth, nullptr},
    {Call::kGetReal, "fmi2GetReal", kGetModes, kBoth, nullptr},
    {Call::kGetInteger, "fmi2GetInteger", kGetModes, kBoth, nullptr},
    {Call::kGetBoolean, "fmi2GetBoolean", kGetModes, kBoth, nullptr},
    {Call::kGetString, "fmi2GetString", kGetModes, kBoth, nullptr},
    {Call::kSetReal, "fmi2SetReal", kSetModes, kBoth, nullptr},
    {Call::kSetInteger, "fmi2SetInteger", kSetModes, kBoth, nullptr},
    {Call::kSetBoolean, "fmi2SetBoolean", kSetModes, kBoth, nullptr},
    {Call::kSetString, "fmi2SetString", kSetModes, kBoth, nullptr},
    // A state is taken while the blocks run (or before they are set up), and
    // restored in any mode: into a fresh instance above all. None of these
    // changes the instance when it fails: restoring builds the new engine
    // before it replaces the instance's.
    {Call::kGetFMUstate, "fmi2GetFMUstate", I | N | S | E | C, kBoth, nullptr, true},
    {Call::kSetFMUstate, "fmi2SetFMUstate", kAll, kBoth, nullptr, true},
    {Call::kFreeFMUstate, "fmi2FreeFMUstate", kAll, kBoth, nullptr, true},
    {Call::kSerializedFMUstateSize, "fmi2SerializedFMUstateSize", kAll, kBoth, nullptr, true},
    {Call::kSerializeFMUstate, "fmi2SerializeFMUstate", kAll, kBoth, nullptr, true},
    {Call::kDeSerializeFMUstate, "fmi2DeSerializeFMUstate", kAll, kBoth, nullptr, true},
    {Call::kGetDirectionalDerivative, "fmi2GetDirectionalDerivative", 0, kBoth,
     "the FMU provides no directional derivatives (providesDirectionalDerivative is false)"},
    {Call::kEnterEventMode, "fmi2EnterEventMode", E | C, kMe, nullptr},
    {Call::kNewDiscreteStates, "fmi2NewDiscreteStates", E, kMe, nullptr},
    {Call::kEnterContinuousTimeMode, "fmi2EnterContinuousTimeMode", E, kMe, nullptr},
    {Call::kCompletedIntegratorStep, "fmi2CompletedIntegratorStep", C, kMe, nullptr},
    {Call::kSetTime, "fmi2SetTime", E | C, kMe, nullptr},
    {Call::kSetContinuousStates, "fmi2SetContinuousStates", E | C, kMe, nullptr},
    {Call::kGetDerivatives, "fmi2GetDerivatives", N | E | C | T | X, kMe, nullptr},
    {Call::kGetEventIndicators, "fmi2GetEventIndicators", N | E | C | T | X, kMe, nullptr},
    {Call::kGetContinuousStates, "fmi2GetContinuousStates", N | E | C | T | X, kMe, nullptr},
    {Call::kGetNominalsOfContinuousStates, "fmi2GetNominalsOfContinuousStates", kAll, kMe, nullptr},
    {Call::kSetRealInputDerivatives, "fmi2SetRealInputDerivatives", 0, kCs,
     "the FMU does not interpolate inputs (canInterpolateInputs is false)"},
    {Call::kGetRealOutputDerivatives, "fmi2GetRealOutputDerivatives", 0, kCs,
     "the FMU gives no output derivatives (maxOutputDerivativeOrder is 0)"},
    {Call::kDoStep, "fmi2DoStep", S, kCs, nullptr},
    {Call::kCancelStep, "fmi2CancelStep", 0, kCs, kNoAsynchronousSteps},
    {Call::kGetStatus, "fmi2GetStatus", 0, kCs, kNoAsynchronousSteps},
    {Call::kGetRealStatus, "fmi2GetRealStatus", S | T | X, kCs, nullptr},
    {Call::kGetIntegerStatus, "fmi2GetIntegerStatus", 0, kCs,
     "the FMU has no integer status (fmi2GetIntegerStatus has no kind to answer)"},
    {Call::kGetBooleanStatus, "fmi2GetBooleanStatus", S | T | X, kCs, nullptr},
    {Call::kGetStringStatus, "fmi2GetStringStatus", 0, kCs, kNoAsynchronousSteps},
};

}  // namespace

// The call must belong to the face. One that only FMI 3.0 has, such as kGetClock, has no row in
// kRules, and asking for it as kFmi2 would give the first row, that of fmi2SetDebugLogging, which
// is allowed in all modes.
const CallRule& rule_of(Call call, Face face) {
  if (face == Face::kFmi3) return fmi3_rule_of(call);
  return row_of(kRules, call);
}

// The order of the tests picks the most lasting reason: what the FMU never does, then what this
// type of instance never does, then what only the present mode forbids.
std::string refusal_of(const CallRule& rule, const Instance& instance) {
  // Comes before the interface test, so fmi2CancelStep on a model-exchange instance is answered
  // with the missing asynchronous steps.
  if (rule.not_offered) return rule.not_offered;
  // kBoth is -1 and skips this test. fmi2SetTime on a co-simulation instance gives "it belongs to
  // model exchange and this is a co-simulation instance".
  if (rule.interface != kBoth && rule.interface != instance.type())
    return std::string("it belongs to ") +
           (rule.interface == kCs ? "co-simulation" : "model exchange") + " and this is a " +
           (instance.type() == fmi2CoSimulation ? "co-simulation" : "model-exchange") + " instance";
  // The instance's mode is a single bit looked up in the row's mask: fmi2DoStep has only S, so it
  // is refused during initialization.
  if ((rule.modes & bit(instance.mode())) == 0)
    return std::string("not allowed while the instance is ") + mode_name(instance.mode());
  return {};
}

}  // namespace fmu
