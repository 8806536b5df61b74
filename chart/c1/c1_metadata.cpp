// Chart 1's metadata values (forward kinematics: joint angles in, x, y, z out) and its
// metadata and simulation-state entry points.
#include "chart/chart_metadata.h"
#include "chart/metadata/chart_metadata_values.h"
#include "chart/metadata/eml_library_files.h"

namespace {

using namespace eml_file;

// One port, the 3x1 joint-angle vector u; the port counts in kChart1Metadata are literals and must
// follow these arrays.
constexpr PortSize kInputs[] = {{3, 1}};
constexpr PortSize kOutputs[] = {{1, 1}, {1, 1}, {1, 1}};

// Name, output port, element count. The ports are those the block body writes: x on 1, y on 2, z
// on 3.
constexpr SimStateItem kSavedOutputs[] = {{"x", 1, 1}, {"y", 2, 1}, {"z", 3, 1}};

// Has to agree with kSavedOutputs and the activity flag: three outputs plus one flag give the 4 in
// S1x4, where chart 2, with one output, has S1x2.
constexpr const char* kDescription =
    R"(100 S1x4'type','srcId','name','auxInfo'{{M[1],M[6],T"x",},{M[1],M[5],T"y",},{M[1],M[7],T"z",},{M[8],M[0],T"is_active_c1_Varnholt",}})";

constexpr const char* kDouble = "double";

// The same five rows open chart 2's table. A null first column marks a call made by the script
// itself; sin and cos each lead on to their scalar helper.
const ResolvedFunctionRecord kRows[] = {
    {nullptr, nullptr, "sin", kDouble, &sin_m},
    {&sin_m, nullptr, "eml_scalar_sin", kDouble, &eml_scalar_sin_m},
    {nullptr, nullptr, "cos", kDouble, &cos_m},
    {&cos_m, nullptr, "eml_scalar_cos", kDouble, &eml_scalar_cos_m},
    {nullptr, nullptr, "mtimes", kDouble, &mtimes_m},
};
// The 5 is a literal that nothing here checks, so it must be changed together with the rows.
const ResolvedFunctionTable kResolvedFunctions = {kRows, 5};

}  // namespace

// This checksum is a different value from the one in kChart1Description; the two are not
// interchangeable.
const ChartMetadata kChart1Metadata = {
    .number = 1,
    .checksum = {{3421154072u, 238307556u, 542146552u, 3359796010u}},
    .autoinheritance = {"Mh9XJCXlJ7egoxlpbLzT4G", kInputs, 1, kOutputs, 3},
    .sim_state = {kSavedOutputs, 3, "is_active_c1_Varnholt", kDescription},
    .resolved_functions = &kResolvedFunctions,
};

mxArray* c1_Varnholt_get_sim_state(SimBlock* block) {
  return chart_get_sim_state(kChart1Metadata, block);
}
void c1_Varnholt_set_sim_state(SimBlock* block, const mxArray* value) {
  chart_set_sim_state(kChart1Metadata, block, value);
}
mxArray* c1_Varnholt_sim_state_info() { return chart_sim_state_info(kChart1Metadata); }
// The raw pair works on the chart instance and needs just the sim_state part of the metadata,
// unlike the get and set pair, which take the block.
mxArray* c1_Varnholt_raw_sim_state(ChartInstance* instance) {
  return chart_raw_sim_state(kChart1Metadata.sim_state, instance);
}
void c1_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw) {
  chart_restore_raw_sim_state(kChart1Metadata.sim_state, instance, raw);
}
// Fills an array slot supplied by the caller instead of returning a new array.
void c1_Varnholt_check_sum(mxArray* slot) { write_chart_check_sum(slot, kChart1Metadata.checksum); }
mxArray* c1_Varnholt_autoinheritance_info() {
  return build_autoinheritance_info(kChart1Metadata.autoinheritance);
}
mxArray* c1_Varnholt_resolved_functions() {
  return build_resolved_functions(*kChart1Metadata.resolved_functions);
}
