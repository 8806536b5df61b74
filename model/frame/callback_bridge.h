// The S-function callback bridge: the host callbacks of every Stateflow block
// of the model, each turned into a call of the chart that owns the block.
#pragma once

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

// Stores the bridge callbacks in the block's method slots (method 111).
void install_bridge_callbacks(SimBlock* block);

// The callbacks, by host method.
void bridge_initialize_sample_times(SimBlock* block);              // 101: refused
void bridge_initialize_conditions(SimBlock* block);                // 102
void bridge_outputs(SimBlock* block, int task);                    // 104
void bridge_derivatives(SimBlock* block);                          // 106
void bridge_terminate(SimBlock* block);                            // 107
void bridge_host_method_108(SimBlock* block);                      // 108
void bridge_set_work_widths(SimBlock* block);                      // 111
void bridge_start(SimBlock* block);                                // 117
void bridge_process_parameters(SimBlock* block);                   // 118
void bridge_rtw(SimBlock* block);                                  // 119
void bridge_ext_mode_exec(SimBlock* block);                        // 134
void bridge_enable(SimBlock* block);                               // 139
void bridge_disable(SimBlock* block);                              // 140
mxArray* bridge_get_sim_state(SimBlock* block);                    // 144
void bridge_set_sim_state(SimBlock* block, const mxArray* value);  // 145

// Runs body(block) inside the runtime's error trap: an error raised below ends
// the body and becomes the block's error status; the previous trap is back in
// place afterwards.
void run_trapped(SimBlock* block, SimBlockMethod body);

// Finds the block's chart through MATLAB and runs the method on it; raises the
// chart-name error when the chart is not part of this machine.
void dispatch_chart_method(SimBlock* block, int method, int specialization_flag);
