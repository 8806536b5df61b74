// Per-chart metadata and simulation-state operations: checksums, the
// autoinheritance description, resolved-function tables, and the state the
// host saves and restores through each block.
#pragma once

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"
#include "model/chart/metadata/chart_metadata_values.h"
#include "model/shared/chart_description.h"

struct ChartInstance;

// Each chart's operations exist as functions of their own, instantiated with
// its metadata values (chart/cN/cN_metadata.cpp); each forwards to the one
// implementation. A chart's description holds its simulation-state slots.
template <const ChartMetadata& Chart>
struct ChartMetadataOperations {
  // Simulation state (slots of the chart method table).
  static mxArray* get_sim_state(SimBlock* block) { return chart_get_sim_state(Chart, block); }
  static void set_sim_state(SimBlock* block, const mxArray* value) {
    chart_set_sim_state(Chart, block, value);
  }
  static mxArray* sim_state_info() { return chart_sim_state_info(Chart); }
  static constexpr ChartSimStateOperations sim_state_operations = {get_sim_state, sim_state_info,
                                                                   set_sim_state};
  // Inner operations: the raw state (a new N×1 cell array) and its restore,
  // which takes the raw state over and destroys it.
  static mxArray* raw_sim_state(ChartInstance* instance) {
    return chart_raw_sim_state(Chart.sim_state, instance);
  }
  static void restore_raw_sim_state(ChartInstance* instance, mxArray* raw) {
    chart_restore_raw_sim_state(Chart.sim_state, instance, raw);
  }
  // Chart checksum: writes four numbers into the 1x4 double matrix in the slot.
  static void check_sum(mxArray* slot) { write_chart_check_sum(slot, Chart.checksum); }
  // New arrays owned by the caller.
  static mxArray* autoinheritance_info() {
    return build_autoinheritance_info(Chart.autoinheritance);
  }
  static mxArray* resolved_functions() {
    return build_resolved_functions(*Chart.resolved_functions);
  }
};
