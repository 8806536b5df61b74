// Chart 3's metadata values (reference trajectory: t in, x, y, z out) and its
// metadata and simulation-state entry points.
#include "chart/chart_metadata.h"
#include "chart/metadata/chart_metadata_values.h"
#include "chart/metadata/eml_library_files.h"

namespace {

using namespace eml_file;

// Gathers the constants that describe chart 3 into one record and answers the chart's entry points
// from it. Port sizes, saved outputs and function rows are tied together in kChart3Metadata, and
// the functions below pass that record, or one part of it, to shared helpers along with the block,
// instance or slot they were given. They keep no state of their own, so a change to the chart's
// description is made in the tables alone.
constexpr PortSize kInputs[] = {{1, 1}};
constexpr PortSize kOutputs[] = {{1, 1}, {1, 1}, {1, 1}};

constexpr SimStateItem kSavedOutputs[] = {{"x", 1, 1}, {"y", 2, 1}, {"z", 3, 1}};

constexpr const char* kDescription =
    R"(100 S1x4'type','srcId','name','auxInfo'{{M[1],M[7],T"x",},{M[1],M[8],T"y",},{M[1],M[5],T"z",},{M[8],M[0],T"is_active_c3_Varnholt",}})";

constexpr const char* kDouble = "double";

// The same rows as chart 1's, in the order its script makes the calls.
const ResolvedFunctionRecord kRows[] = {
    {nullptr, nullptr, "cos", kDouble, &cos_m},
    {&cos_m, nullptr, "eml_scalar_cos", kDouble, &eml_scalar_cos_m},
    {nullptr, nullptr, "mtimes", kDouble, &mtimes_m},
    {nullptr, nullptr, "sin", kDouble, &sin_m},
    {&sin_m, nullptr, "eml_scalar_sin", kDouble, &eml_scalar_sin_m},
};
// The count is written by hand: adding or removing a row in kRows must change the 5 as well.
const ResolvedFunctionTable kResolvedFunctions = {kRows, 5};

}  // namespace

// The counts beside the tables, 1 input, 3 outputs and 3 saved outputs, must stay equal to the
// lengths of kInputs, kOutputs and kSavedOutputs.
const ChartMetadata kChart3Metadata = {
    .number = 3,
    .checksum = {{1895222264u, 650581479u, 172970836u, 1266807117u}},
    .autoinheritance = {"lpkTdgy4L5xwNO4CbXUJqF", kInputs, 1, kOutputs, 3},
    .sim_state = {kSavedOutputs, 3, "is_active_c3_Varnholt", kDescription},
    .resolved_functions = &kResolvedFunctions,
};

mxArray* c3_Varnholt_get_sim_state(SimBlock* block) {
  return chart_get_sim_state(kChart3Metadata, block);
}
void c3_Varnholt_set_sim_state(SimBlock* block, const mxArray* value) {
  chart_set_sim_state(kChart3Metadata, block, value);
}
mxArray* c3_Varnholt_sim_state_info() { return chart_sim_state_info(kChart3Metadata); }
mxArray* c3_Varnholt_raw_sim_state(ChartInstance* instance) {
  return chart_raw_sim_state(kChart3Metadata.sim_state, instance);
}
// The restore destroys raw, so the caller must not use it afterwards.
void c3_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw) {
  chart_restore_raw_sim_state(kChart3Metadata.sim_state, instance, raw);
}
void c3_Varnholt_check_sum(mxArray* slot) { write_chart_check_sum(slot, kChart3Metadata.checksum); }
mxArray* c3_Varnholt_autoinheritance_info() {
  return build_autoinheritance_info(kChart3Metadata.autoinheritance);
}
// The pointer is followed without a test, so the record must always name a table.
mxArray* c3_Varnholt_resolved_functions() {
  return build_resolved_functions(*kChart3Metadata.resolved_functions);
}
