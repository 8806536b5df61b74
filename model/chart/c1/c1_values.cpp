// Chart 1's values of the chart template: forward kinematics (joint angles in,
// end point out).
#include <iterator>

#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/chart/c1/c1_facts.h"
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_metadata.h"
#include "model/chart/chart_template.h"
#include "model/chart/charts.h"

namespace {

// The rows are in the order of the data numbers, x, u, y, z, and not in port order. The fourth
// field is the port: 0 for the input u, and 1 to 3 for the outputs, the same numbers kSavedOutputs
// uses.
constexpr ChartDataItem kData[] = {
    {0, "x", DataScope::kOutput, 1, ValueShape::kScalar},
    {1, "u", DataScope::kInput, 0, ValueShape::kVector3},
    {2, "y", DataScope::kOutput, 2, ValueShape::kScalar},
    {3, "z", DataScope::kOutput, 3, ValueShape::kScalar},
};

// The first row converts a variable to an mxArray and the second converts it back, with one slot
// per shape: scalar, then 3-vector. The vector slot of the second row is null because u, the one
// vector here, is read-only in kScriptVariables. Making a vector writable needs
// shape_from_mx<ValueShape::kVector3> in that slot first. The other null slots belong to shapes
// that chart 1 does not use.
constexpr ChartMarshallers kMarshallers = {
    {shape_to_mx<ValueShape::kScalar>, shape_to_mx<ValueShape::kVector3>, nullptr, nullptr},
    {shape_from_mx<ValueShape::kScalar>, nullptr, nullptr, nullptr},
};

// Names, kScriptVariables and the body's address list are matched by position alone. The
// assertions below check the lengths but not the order, so swapping two names here would still
// compile and show one variable's value under the other's name.
constexpr const char* kScriptNames[] = {"q1",      "q2", "q3", "a2", "a3",  "L3",  "L4",
                                        "s1",      "c1", "s2", "c2", "s23", "c23", "nargin",
                                        "nargout", "u",  "x",  "y",  "z"};

constexpr ValueShape kS = ValueShape::kScalar;
// Each row gives the index into kScriptNames, the shape, and whether the debugger may write the
// variable. For example, row 3 is a2, a read-only scalar, and row 15 is u, the read-only input
// vector. The four link lengths a2, a3, L3 and L4 are read-only; the script's formulas use
// literals in their place, so a changed value would not reach x, y or z.
constexpr ScriptVariable kScriptVariables[] = {
    {0, kS, true},  {1, kS, true},  {2, kS, true},  {3, kS, false},
    {4, kS, false}, {5, kS, false}, {6, kS, false}, {7, kS, true},
    {8, kS, true},  {9, kS, true},  {10, kS, true}, {11, kS, true},
    {12, kS, true}, {13, kS, true}, {14, kS, true}, {15, ValueShape::kVector3, false},
    {16, kS, true}, {17, kS, true}, {18, kS, true},
};

// The body lists the addresses of its script variables in this order.
static_assert(std::size(kScriptNames) == kChart1ScriptVariableCount);
// The 19 are 13 working variables (three angles, four lengths, six sines and cosines), nargin and
// nargout, the input u, and the outputs x, y and z. A new script variable needs a name, a row
// here, an address in the body and a higher count.
static_assert(std::size(kScriptVariables) == kChart1ScriptVariableCount);

// Built at compile time by joining each variable with the marshallers of its shape from
// kMarshallers. script_scope_push hands the result to the runtime as one table, so no row is put
// together during a step.
constexpr auto kScopeRows = scope_rows(kScriptVariables, kMarshallers);

}  // namespace

// The number and the port counts come from kChart1Facts, so they cannot drift from what the other
// layers see. The data count of 4 is written by hand and must follow kData. The description names
// itself as the argument of ChartTemplate, which is how the generic entry points are bound to this
// chart; it therefore has to be an object with linkage, outside the unnamed namespace. The object
// number is what script_chart_call reports to the debugger.
const ChartDescription kChart1Description = {
    .number = kChart1Facts.number,
    .method_dispatcher_name = "c1_Varnholt_method_dispatcher",
    .activity_flag_name = "is_active_c1_Varnholt",
    .specialization = "oPoEDEq0Djlaq2hOHw73ZC",
    .object_number = 0,
    .input_count = kChart1Facts.input_count,
    .output_count = kChart1Facts.output_count,
    .checksum = {2851985725u, 95041796u, 2507091398u, 1529883478u},
    .script_end_position = 369,
    .data = kData,
    .data_count = 4,
    .marshallers = &kMarshallers,
    .script = {kScriptNames, kScriptVariables, kScopeRows.data(), kChart1ScriptVariableCount},
    .step = c1_Varnholt_step,
    .metadata = &kChart1Metadata,
    .sim_state = ChartMetadataOperations<kChart1Metadata>::sim_state_operations,
    .entry = ChartTemplate<kChart1Description>::entry_points,
};
