// The FMI 3.0 face's table: the same modes as the 2.0 face's (co-simulation's
// "step complete" is 3.0's Step Mode), the calls by their 3.0 names, and the
// capabilities 3.0 adds that the model has no use for.
#include "fmu/fmi3_call_rules.h"

#include "fmu/call_rule_rows.h"

namespace fmu {

namespace {

using namespace rule_rows;

// In kRules a row with 0 for its modes is allowed in no mode and carries a reason, while a row
// with modes has nullptr in that place. This reason serves the ten clock getters and setters and
// fmi3EvaluateDiscreteStates, which is refused along with them. It quotes the FMU's description,
// so the text, the rows and the empty entry bodies in fmu/fmi3_common.cpp must change together if
// a Clock variable is ever listed there.
constexpr const char* kNoClocks = "the FMU has no clocks (its description lists no Clock variable)";
// Given for both entering and leaving the mode, so a caller that goes on after the refused enter
// gets the same reason from the exit. FMI 3.0 changes structural parameters in configuration mode,
// and array sizes may depend on them. Here array_variable is asked with a value reference alone,
// not with an instance, so the element counts behind fmu::element_refs have no per-instance
// setting to follow.
constexpr const char* kNoConfiguration =
    "the FMU has no structural parameters: there is no configuration mode";
// Shared by the two dependency rows, which belong together: in FMI 3.0 the number from
// fmi3GetNumberOfVariableDependencies sizes the arrays handed to fmi3GetVariableDependencies, so
// opening one row without the other would be of no use to an importer. Their bodies write nothing,
// so the caller's count and arrays hold no answer after the refusal. The flag quoted here has to
// keep agreeing with the description.
constexpr const char* kNoDependencies =
    "the FMU gives no dependencies at run time (providesPerElementDependencies is false); the "
    "description's ModelStructure lists them";
// These are the products with a seed vector, not the state derivatives:
// fmi3GetContinuousStateDerivatives has its own row, kGetDerivatives, and is allowed for model
// exchange. One string covers two capability flags, so if only one of the two kinds is ever
// provided, the row of the other needs a text of its own.
constexpr const char* kNoDerivatives =
    "the FMU provides no directional or adjoint derivatives (providesDirectionalDerivatives and "
    "providesAdjointDerivatives are false)";

// Values of types the FMU has no variables of: an empty list is answered,
// any value reference is unknown (the entry says so), as in the 2.0 face.
constexpr CallRule kRules[] = {
    {Call::kSetDebugLogging, "fmi3SetDebugLogging", kAll, kBoth, nullptr, true},
    {Call::kEnterInitializationMode, "fmi3EnterInitializationMode", I, kBoth, nullptr},
    {Call::kExitInitializationMode, "fmi3ExitInitializationMode", N, kBoth, nullptr},
    {Call::kEnterEventMode, "fmi3EnterEventMode", C, kMe, nullptr},
    {Call::kTerminate, "fmi3Terminate", S | E | C, kBoth, nullptr},
    {Call::kReset, "fmi3Reset", kAll, kBoth, nullptr},
    {Call::kGetReal, "fmi3GetFloat64", kGetModes, kBoth, nullptr},
    {Call::kSetReal, "fmi3SetFloat64", kSetModes, kBoth, nullptr},
    {Call::kGetBoolean, "fmi3GetBoolean", kGetModes, kBoth, nullptr},
    {Call::kSetBoolean, "fmi3SetBoolean", kSetModes, kBoth, nullptr},
    {Call::kGetInteger, "fmi3GetInt32", kGetModes, kBoth, nullptr},
    {Call::kSetInteger, "fmi3SetInt32", kSetModes, kBoth, nullptr},
    {Call::kGetString, "fmi3GetString", kGetModes, kBoth, nullptr},
    {Call::kSetString, "fmi3SetString", kSetModes, kBoth, nullptr},
    {Call::kGetFloat32, "fmi3GetFloat32", kGetModes, kBoth, nullptr},
    {Call::kSetFloat32, "fmi3SetFloat32", kSetModes, kBoth, nullptr},
    {Call::kGetInt8, "fmi3GetInt8", kGetModes, kBoth, nullptr},
    {Call::kSetInt8, "fmi3SetInt8", kSetModes, kBoth, nullptr},
    {Call::kGetUInt8, "fmi3GetUInt8", kGetModes, kBoth, nullptr},
    {Call::kSetUInt8, "fmi3SetUInt8", kSetModes, kBoth, nullptr},
    {Call::kGetInt16, "fmi3GetInt16", kGetModes, kBoth, nullptr},
    {Call::kSetInt16, "fmi3SetInt16", kSetModes, kBoth, nullptr},
    {Call::kGetUInt16, "fmi3GetUInt16", kGetModes, kBoth, nullptr},
    {Call::kSetUInt16, "fmi3SetUInt16", kSetModes, kBoth, nullptr},
    {Call::kGetUInt32, "fmi3GetUInt32", kGetModes, kBoth, nullptr},
    {Call::kSetUInt32, "fmi3SetUInt32", kSetModes, kBoth, nullptr},
    {Call::kGetInt64, "fmi3GetInt64", kGetModes, kBoth, nullptr},
    {Call::kSetInt64, "fmi3SetInt64", kSetModes, kBoth, nullptr},
    {Call::kGetUInt64, "fmi3GetUInt64", kGetModes, kBoth, nullptr},
    {Call::kSetUInt64, "fmi3SetUInt64", kSetModes, kBoth, nullptr},
    {Call::kGetBinary, "fmi3GetBinary", kGetModes, kBoth, nullptr},
    {Call::kSetBinary, "fmi3SetBinary", kSetModes, kBoth, nullptr},
    {Call::kGetClock, "fmi3GetClock", 0, kBoth, kNoClocks},
    {Call::kSetClock, "fmi3SetClock", 0, kBoth, kNoClocks},
    {Call::kGetIntervalDecimal, "fmi3GetIntervalDecimal", 0, kBoth, kNoClocks},
    {Call::kGetIntervalFraction, "fmi3GetIntervalFraction", 0, kBoth, kNoClocks},
    {Call::kGetShiftDecimal, "fmi3GetShiftDecimal", 0, kBoth, kNoClocks},
    {Call::kGetShiftFraction, "fmi3GetShiftFraction", 0, kBoth, kNoClocks},
    {Call::kSetIntervalDecimal, "fmi3SetIntervalDecimal", 0, kBoth, kNoClocks},
    {Call::kSetIntervalFraction, "fmi3SetIntervalFraction", 0, kBoth, kNoClocks},
    {Call::kSetShiftDecimal, "fmi3SetShiftDecimal", 0, kBoth, kNoClocks},
    {Call::kSetShiftFraction, "fmi3SetShiftFraction", 0, kBoth, kNoClocks},
    {Call::kEvaluateDiscreteStates, "fmi3EvaluateDiscreteStates", 0, kBoth, kNoClocks},
    {Call::kActivateModelPartition, "fmi3ActivateModelPartition", 0, kBoth,
     "the FMU has no scheduled execution (its description has no ScheduledExecution)"},
    {Call::kGetNumberOfVariableDependencies, "fmi3GetNumberOfVariableDependencies", 0, kBoth,
     kNoDependencies},
    {Call::kGetVariableDependencies, "fmi3GetVariableDependencies", 0, kBoth, kNoDependencies},
    {Call::kGetDirectionalDerivative, "fmi3GetDirectionalDerivative", 0, kBoth, kNoDerivatives},
    {Call::kGetAdjointDerivative, "fmi3GetAdjointDerivative", 0, kBoth, kNoDerivatives},
    {Call::kEnterConfigurationMode, "fmi3EnterConfigurationMode", 0, kBoth, kNoConfiguration},
    {Call::kExitConfigurationMode, "fmi3ExitConfigurationMode", 0, kBoth, kNoConfiguration},
    // States: as in the 2.0 face, taken while the blocks run (or before), and
    // restored in any mode; none changes the instance when it fails.
    {Call::kGetFMUstate, "fmi3GetFMUState", I | N | S | E | C, kBoth, nullptr, true},
    {Call::kSetFMUstate, "fmi3SetFMUState", kAll, kBoth, nullptr, true},
    {Call::kFreeFMUstate, "fmi3FreeFMUState", kAll, kBoth, nullptr, true},
    {Call::kSerializedFMUstateSize, "fmi3SerializedFMUStateSize", kAll, kBoth, nullptr, true},
    {Call::kSerializeFMUstate, "fmi3SerializeFMUState", kAll, kBoth, nullptr, true},
    {Call::kDeSerializeFMUstate, "fmi3DeserializeFMUState", kAll, kBoth, nullptr, true},
    // Model exchange.
    {Call::kUpdateDiscreteStates, "fmi3UpdateDiscreteStates", E, kMe, nullptr},
    {Call::kEnterContinuousTimeMode, "fmi3EnterContinuousTimeMode", E, kMe, nullptr},
    {Call::kCompletedIntegratorStep, "fmi3CompletedIntegratorStep", C, kMe, nullptr},
    {Call::kSetTime, "fmi3SetTime", E | C, kMe, nullptr},
    {Call::kSetContinuousStates, "fmi3SetContinuousStates", E | C, kMe, nullptr},
    {Call::kGetDerivatives, "fmi3GetContinuousStateDerivatives", N | E | C | T | X, kMe, nullptr},
    {Call::kGetEventIndicators, "fmi3GetEventIndicators", N | E | C | T | X, kMe, nullptr},
    {Call::kGetContinuousStates, "fmi3GetContinuousStates", N | E | C | T | X, kMe, nullptr},
    {Call::kGetNominalsOfContinuousStates, "fmi3GetNominalsOfContinuousStates", kAll, kMe, nullptr},
    {Call::kGetNumberOfContinuousStates, "fmi3GetNumberOfContinuousStates", kAll, kMe, nullptr},
    {Call::kGetNumberOfEventIndicators, "fmi3GetNumberOfEventIndicators", kAll, kMe, nullptr},
    // Co-simulation: no event mode, no early return, no output derivatives.
    {Call::kEnterStepMode, "fmi3EnterStepMode", 0, kCs,
     "the FMU has no event mode in co-simulation (hasEventMode is false): an instance is in step "
     "mode from fmi3ExitInitializationMode on"},
    {Call::kGetOutputDerivatives, "fmi3GetOutputDerivatives", 0, kCs,
     "the FMU gives no output derivatives (maxOutputDerivativeOrder is 0)"},
    {Call::kDoStep, "fmi3DoStep", S, kCs, nullptr},
};

}  // namespace

// Finds the row by the core's Call, whose name may differ from the 3.0 function's: kGetReal gives
// the row named fmi3GetFloat64, kGetInteger the one named fmi3GetInt32. This lets an entry that
// hands over to its fmi2* counterpart be judged and named by this table. The 70 rows cover every
// fmi3* function except fmi3GetVersion, the three instantiations and fmi3FreeInstance, so a new
// entry that goes through run_entry3 needs a row here first. The reference is into a constant
// array and stays valid for the whole run.
const CallRule& fmi3_rule_of(Call call) { return row_of(kRules, call); }

}  // namespace fmu
