// The machine: the model-level registry of the library's charts, their
// dispatch, and the once-per-simulation initialization and termination.
#pragma once

#include "host/runtime/simblock.h"
#include "model/shared/chart_description.h"
#include "model/shared/machine_globals.h"

// 1 when `machine_name` is exactly "Varnholt" and the chart handled the call.
unsigned Varnholt_dispatch_by_machine_name(SimBlock* block, const char* machine_name,
                                           int chart_number, const char* specialization, int method,
                                           void* data);
// 1 after calling the method dispatcher of the chart with that number; 0 for
// numbers no chart has. Without a table, the model's own charts.
unsigned Varnholt_dispatch_by_chart(SimBlock* block, int chart_number, const char* specialization,
                                    int method, void* data);
unsigned Varnholt_dispatch_by_chart(ChartTable charts, SimBlock* block, int chart_number,
                                    int method, void* data);

void Varnholt_machine_initialize(SimBlock* block);  // first start of a simulation
void Varnholt_machine_terminate();                  // first terminate of a simulation
void Varnholt_register_with_debugger();
