// Per-chart metadata and simulation-state operations: checksums, the
// autoinheritance description, resolved-function tables, and the state the
// host saves and restores through each block.
#pragma once

#include "model/chart/metadata/chart_metadata_values.h"
#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

struct ChartInstance;

// Each chart's operations exist as functions of their own under the chart's
// names below; each forwards to the one implementation with its chart's
// metadata values (chart/cN/cN_metadata.cpp).
template <const ChartMetadata& Chart>
struct ChartMetadataOperations {
  // Simulation state (slots of the chart method table).
  static mxArray* get_sim_state(SimBlock* block) { return chart_get_sim_state(Chart, block); }
  static void set_sim_state(SimBlock* block, const mxArray* value) {
    chart_set_sim_state(Chart, block, value);
  }
  static mxArray* sim_state_info() { return chart_sim_state_info(Chart); }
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
  static mxArray* resolved_functions() { return build_resolved_functions(*Chart.resolved_functions); }
};

using Chart1Metadata = ChartMetadataOperations<kChart1Metadata>;
using Chart2Metadata = ChartMetadataOperations<kChart2Metadata>;
using Chart3Metadata = ChartMetadataOperations<kChart3Metadata>;

inline constexpr auto& c1_Varnholt_get_sim_state = Chart1Metadata::get_sim_state;
inline constexpr auto& c1_Varnholt_set_sim_state = Chart1Metadata::set_sim_state;
inline constexpr auto& c1_Varnholt_sim_state_info = Chart1Metadata::sim_state_info;
inline constexpr auto& c1_Varnholt_raw_sim_state = Chart1Metadata::raw_sim_state;
inline constexpr auto& c1_Varnholt_restore_raw_sim_state = Chart1Metadata::restore_raw_sim_state;
inline constexpr auto& c1_Varnholt_check_sum = Chart1Metadata::check_sum;
inline constexpr auto& c1_Varnholt_autoinheritance_info = Chart1Metadata::autoinheritance_info;
inline constexpr auto& c1_Varnholt_resolved_functions = Chart1Metadata::resolved_functions;

inline constexpr auto& c2_Varnholt_get_sim_state = Chart2Metadata::get_sim_state;
inline constexpr auto& c2_Varnholt_set_sim_state = Chart2Metadata::set_sim_state;
inline constexpr auto& c2_Varnholt_sim_state_info = Chart2Metadata::sim_state_info;
inline constexpr auto& c2_Varnholt_raw_sim_state = Chart2Metadata::raw_sim_state;
inline constexpr auto& c2_Varnholt_restore_raw_sim_state = Chart2Metadata::restore_raw_sim_state;
inline constexpr auto& c2_Varnholt_check_sum = Chart2Metadata::check_sum;
inline constexpr auto& c2_Varnholt_autoinheritance_info = Chart2Metadata::autoinheritance_info;
inline constexpr auto& c2_Varnholt_resolved_functions = Chart2Metadata::resolved_functions;

inline constexpr auto& c3_Varnholt_get_sim_state = Chart3Metadata::get_sim_state;
inline constexpr auto& c3_Varnholt_set_sim_state = Chart3Metadata::set_sim_state;
inline constexpr auto& c3_Varnholt_sim_state_info = Chart3Metadata::sim_state_info;
inline constexpr auto& c3_Varnholt_raw_sim_state = Chart3Metadata::raw_sim_state;
inline constexpr auto& c3_Varnholt_restore_raw_sim_state = Chart3Metadata::restore_raw_sim_state;
inline constexpr auto& c3_Varnholt_check_sum = Chart3Metadata::check_sum;
inline constexpr auto& c3_Varnholt_autoinheritance_info = Chart3Metadata::autoinheritance_info;
inline constexpr auto& c3_Varnholt_resolved_functions = Chart3Metadata::resolved_functions;
