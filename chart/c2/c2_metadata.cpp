// Chart 2's metadata values (resolved rate: joint angles and end-point velocity
// in, joint rates out) and its metadata and simulation-state entry points.
#include "chart/chart_metadata.h"
#include "chart/metadata/chart_metadata_values.h"

namespace {

// The three joint angles followed by the three velocity components.
constexpr PortSize kInputs[] = {{6, 1}};
constexpr PortSize kOutputs[] = {{3, 1}};

// y is saved as one 3x1 column.
constexpr SimStateItem kSavedOutputs[] = {{"y", 1, 3}};

constexpr const char* kDescription =
    R"(100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T"y",},{M[8],M[0],T"is_active_c2_Varnholt",}})";

}  // namespace

const ChartMetadata kChart2Metadata = {
    .number = 2,
    .checksum = {{2036389032u, 308140503u, 2700870419u, 1504666121u}},
    .autoinheritance = {"kxvSXqfA7NvGRuPcpCFCTG", kInputs, 1, kOutputs, 1},
    .sim_state = {kSavedOutputs, 1, "is_active_c2_Varnholt", kDescription},
    .resolved_functions = &kChart2ResolvedFunctions,
};

mxArray* c2_Varnholt_get_sim_state(SimBlock* block) {
  return chart_get_sim_state(kChart2Metadata, block);
}
void c2_Varnholt_set_sim_state(SimBlock* block, const mxArray* value) {
  chart_set_sim_state(kChart2Metadata, block, value);
}
mxArray* c2_Varnholt_sim_state_info() { return chart_sim_state_info(kChart2Metadata); }
mxArray* c2_Varnholt_raw_sim_state(ChartInstance* instance) {
  return chart_raw_sim_state(kChart2Metadata.sim_state, instance);
}
void c2_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw) {
  chart_restore_raw_sim_state(kChart2Metadata.sim_state, instance, raw);
}
void c2_Varnholt_check_sum(mxArray* slot) { write_chart_check_sum(slot, kChart2Metadata.checksum); }
mxArray* c2_Varnholt_autoinheritance_info() {
  return build_autoinheritance_info(kChart2Metadata.autoinheritance);
}
mxArray* c2_Varnholt_resolved_functions() {
  return build_resolved_functions(*kChart2Metadata.resolved_functions);
}
