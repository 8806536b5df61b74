// Chart 3's values of the chart template: the reference trajectory (t in, the
// reference point out).
#include <iterator>

#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/chart/c3/c3_facts.h"
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_metadata.h"
#include "model/chart/chart_template.h"
#include "model/chart/charts.h"

namespace {

// Constant tables that give the shared chart code the layout of chart 3, gathered in
// kChart3Description next to its step function and entry points. Items are numbered apart from
// ports: t is item 2 but sits on input port 0, while z is item 3 on output port 3. Loops over
// kData therefore take the port from the row, not from its position.
constexpr ChartDataItem kData[] = {
    {0, "x", DataScope::kOutput, 1, ValueShape::kScalar},
    {1, "y", DataScope::kOutput, 2, ValueShape::kScalar},
    {2, "t", DataScope::kInput, 0, ValueShape::kScalar},
    {3, "z", DataScope::kOutput, 3, ValueShape::kScalar},
};

// Ports and script variables are all scalars here, so the other shapes stay null; a variable of
// another shape would need its marshallers added first.
constexpr ChartMarshallers kMarshallers = {
    {shape_to_mx<ValueShape::kScalar>, nullptr, nullptr, nullptr},
    {shape_from_mx<ValueShape::kScalar>, nullptr, nullptr, nullptr},
};

constexpr const char* kScriptNames[] = {"r", "nargin", "nargout", "t", "x", "y", "z"};

constexpr ValueShape kS = ValueShape::kScalar;
// The leading number is the position in kScriptNames, so 0 is r and 3 is t; reordering one table
// means reordering the other.
constexpr ScriptVariable kScriptVariables[] = {
    {0, kS, false}, {1, kS, true}, {2, kS, true}, {3, kS, false},
    {4, kS, true},  {5, kS, true}, {6, kS, true},
};

// The body lists the addresses of its script variables in this order.
static_assert(std::size(kScriptNames) == kChart3ScriptVariableCount);
static_assert(std::size(kScriptVariables) == kChart3ScriptVariableCount);

constexpr auto kScopeRows = scope_rows(kScriptVariables, kMarshallers);

}  // namespace

// data_count must equal the rows of kData; with 4 scalars the gateway makes four range checks per
// step.
const ChartDescription kChart3Description = {
    .number = kChart3Facts.number,
    .method_dispatcher_name = "c3_Varnholt_method_dispatcher",
    .activity_flag_name = "is_active_c3_Varnholt",
    .specialization = "I2hYW4aSjdfbUGU2uoIEaC",
    .object_number = 2,
    .input_count = kChart3Facts.input_count,
    .output_count = kChart3Facts.output_count,
    .checksum = {46556286u, 2613476811u, 3454707653u, 3963576268u},
    .script_end_position = 79,
    .data = kData,
    .data_count = 4,
    .marshallers = &kMarshallers,
    .script = {kScriptNames, kScriptVariables, kScopeRows.data(), kChart3ScriptVariableCount},
    .step = c3_Varnholt_step,
    .metadata = &kChart3Metadata,
    .sim_state = ChartMetadataOperations<kChart3Metadata>::sim_state_operations,
    .entry = ChartTemplate<kChart3Description>::entry_points,
};
