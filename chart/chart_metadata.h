// Per-chart metadata and simulation-state operations: checksums, the
// autoinheritance description, resolved-function tables, and the state the
// host saves and restores through each block.
#pragma once

#include "host/mx.h"
#include "host/simblock.h"

struct ChartInstance;

// Simulation state (slots of the chart method table).
mxArray* c1_Varnholt_get_sim_state(SimBlock* block);
mxArray* c2_Varnholt_get_sim_state(SimBlock* block);
mxArray* c3_Varnholt_get_sim_state(SimBlock* block);
void c1_Varnholt_set_sim_state(SimBlock* block, const mxArray* value);
void c2_Varnholt_set_sim_state(SimBlock* block, const mxArray* value);
void c3_Varnholt_set_sim_state(SimBlock* block, const mxArray* value);
mxArray* c1_Varnholt_sim_state_info();
mxArray* c2_Varnholt_sim_state_info();
mxArray* c3_Varnholt_sim_state_info();
// Inner operations: the raw state (a new N×1 cell array) and its restore, which
// takes the raw state over and destroys it.
mxArray* c1_Varnholt_raw_sim_state(ChartInstance* instance);
mxArray* c2_Varnholt_raw_sim_state(ChartInstance* instance);
mxArray* c3_Varnholt_raw_sim_state(ChartInstance* instance);
void c1_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw);
void c2_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw);
void c3_Varnholt_restore_raw_sim_state(ChartInstance* instance, mxArray* raw);

// Chart checksum: writes four numbers into the 1x4 double matrix in the slot.
void c1_Varnholt_check_sum(mxArray* slot);
void c2_Varnholt_check_sum(mxArray* slot);
void c3_Varnholt_check_sum(mxArray* slot);

// New arrays owned by the caller.
mxArray* c1_Varnholt_autoinheritance_info();
mxArray* c2_Varnholt_autoinheritance_info();
mxArray* c3_Varnholt_autoinheritance_info();
mxArray* c1_Varnholt_resolved_functions();
mxArray* c2_Varnholt_resolved_functions();
mxArray* c3_Varnholt_resolved_functions();
