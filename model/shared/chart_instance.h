// One record per block instance of a chart, allocated by the chart's start and
// freed by its terminate.
#pragma once

#include <cstdint>

#include "model/shared/chart_method_table.h"

struct ChartDescription;

struct ChartInstance {
  SimBlock* block;
  ChartMethodTable methods;       // the block's user data points here
  uint32_t chart_number;          // given by the debugger at registration
  uint32_t instance_number;       // given by the debugger at registration
  int32_t current_event;          // -1: the call event
  uint8_t is_active;              // the chart's activity flag (is_active_cN_Varnholt)
  const ChartDescription* chart;  // the per-chart values this instance was made from
};

// The instance behind a block's user data (null before start, after terminate).
inline ChartInstance* chart_instance_of(SimBlock* block) {
  auto* table = static_cast<ChartMethodTable*>(ssGetUserData(block));
  return table ? table->instance : nullptr;
}
