// The record of chart callbacks through which the callback bridge reaches the
// chart that owns a block, without knowing which chart it is.
#pragma once

#include <cstdint>

#include "host/runtime/mx.h"
#include "host/runtime/sfrt.h"
#include "host/runtime/simblock.h"

struct ChartInstance;

typedef void (*ChartInstanceMethod)(ChartInstance* instance);

struct ChartMethodTable {
  uint32_t run_every_call;  // gateway on every call for an inherited rate
  ChartInstance* instance;  // the enclosing instance
  uint32_t initialized;     // set by the bridge after the first initialize
  ChartInstanceMethod gateway;
  ChartInstanceMethod ext_mode_exec;    // optional
  ChartInstanceMethod step_prologue;    // optional
  ChartInstanceMethod repeat_prologue;  // optional
  ChartInstanceMethod step_epilogue;    // optional
  ChartInstanceMethod initialize;
  ChartInstanceMethod terminate;
  ChartInstanceMethod enable;
  ChartInstanceMethod disable;
  mxArray* (*get_sim_state)(SimBlock* block);
  mxArray* (*sim_state_info)();
  void (*set_sim_state)(SimBlock* block, const mxArray* value);
  ChartInstanceMethod host_method_108;  // optional
  const void* continuous_direct;        // optional presence marker
  ChartInstanceMethod derivatives;      // optional
  void (*rtw)(SimBlock* block);
  void (*set_work_widths)(SimBlock* block);
  void (*start)(SimBlock* block);
};

// The runtime finds the instance behind a block's user data by this prefix.
static_assert(offsetof(ChartMethodTable, run_every_call) ==
              offsetof(SfrtUserDataView, run_every_call));
static_assert(offsetof(ChartMethodTable, instance) == offsetof(SfrtUserDataView, instance));
