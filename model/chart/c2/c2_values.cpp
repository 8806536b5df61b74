// Chart 2's values of the chart template: the resolved-rate block (joint
// angles and desired end-point velocity in, joint rates out).
#include <iterator>

#include "model/blocks/blocks.h"
#include "model/blocks/script_scope.h"
#include "model/chart/c2/c2_facts.h"
#include "model/chart/chart_marshallers.h"
#include "model/chart/chart_metadata.h"
#include "model/chart/chart_template.h"
#include "model/chart/charts.h"

namespace {

// Constant tables through which the shared chart code checks, steps and registers chart 2.
// kScriptVariables and kMarshallers are joined at compile time into kScopeRows, and
// kChart2Description gathers the tables, the step function and the entry points in one record. The
// port check, the gateway and the debugger registration walk kData through that record, reading u
// from input port 0 and y from output port 1.
constexpr ChartDataItem kData[] = {
    {0, "u", DataScope::kInput, 0, ValueShape::kVector6},
    {1, "y", DataScope::kOutput, 1, ValueShape::kVector3},
};

// Debugger registration indexes both lists by the numeric value of ValueShape, so the positions
// must follow that enumeration. The vector-of-six writer is null: u is the one item of that shape,
// and inputs are registered without a writer.
constexpr ChartMarshallers kMarshallers = {
    {shape_to_mx<ValueShape::kScalar>, shape_to_mx<ValueShape::kVector3>,
     shape_to_mx<ValueShape::kVector6>, shape_to_mx<ValueShape::kMatrix3x3>},
    {shape_from_mx<ValueShape::kScalar>, shape_from_mx<ValueShape::kVector3>, nullptr,
     shape_from_mx<ValueShape::kMatrix3x3>},
};

constexpr const char* kScriptNames[] = {
    "q1",  "q2",  "q3",  "dx1", "dx2", "dx3", "de",     "a2",      "a3",  "L3",
    "L4",  "s1",  "c1",  "s2",  "c2",  "s23", "c23",    "J11",     "J21", "J12",
    "J22", "J32", "J13", "J23", "J33", "J",   "nargin", "nargout", "u",   "y"};

constexpr ValueShape kS = ValueShape::kScalar;
// The leading number is the position in kScriptNames: 6 is de with three elements, 25 is J as a
// 3x3 matrix.
constexpr ScriptVariable kScriptVariables[] = {
    {0, kS, true},
    {1, kS, true},
    {2, kS, true},
    {3, kS, true},
    {4, kS, true},
    {5, kS, true},
    {6, ValueShape::kVector3, true},
    {7, kS, false},
    {8, kS, false},
    {9, kS, false},
    {10, kS, false},
    {11, kS, true},
    {12, kS, true},
    {13, kS, true},
    {14, kS, true},
    {15, kS, true},
    {16, kS, true},
    {17, kS, true},
    {18, kS, true},
    {19, kS, true},
    {20, kS, true},
    {21, kS, true},
    {22, kS, true},
    {23, kS, true},
    {24, kS, true},
    {25, ValueShape::kMatrix3x3, true},
    {26, kS, true},
    {27, kS, true},
    {28, ValueShape::kVector6, false},
    {29, ValueShape::kVector3, true},
};

// The body lists the addresses of its script variables in this order.
static_assert(std::size(kScriptNames) == kChart2ScriptVariableCount);
// Only the counts are checked; swapping two scalar names would still compile and label their
// values wrongly.
static_assert(std::size(kScriptVariables) == kChart2ScriptVariableCount);

constexpr auto kScopeRows = scope_rows(kScriptVariables, kMarshallers);

}  // namespace

// data_count must equal the rows of kData. With 2, the gateway range-checks 6 + 3 = 9 elements per
// step.
const ChartDescription kChart2Description = {
    .number = kChart2Facts.number,
    .method_dispatcher_name = "c2_Varnholt_method_dispatcher",
    .activity_flag_name = "is_active_c2_Varnholt",
    .specialization = "m2oFztppKEcx6jIUmBFzyG",
    .object_number = 1,
    .input_count = kChart2Facts.input_count,
    .output_count = kChart2Facts.output_count,
    .checksum = {2508016178u, 3384783137u, 1588121764u, 3989471479u},
    .script_end_position = 769,
    .data = kData,
    .data_count = 2,
    .marshallers = &kMarshallers,
    .script = {kScriptNames, kScriptVariables, kScopeRows.data(), kChart2ScriptVariableCount},
    .step = c2_Varnholt_step,
    .metadata = &kChart2Metadata,
    .sim_state = ChartMetadataOperations<kChart2Metadata>::sim_state_operations,
    .entry = ChartTemplate<kChart2Description>::entry_points,
};
