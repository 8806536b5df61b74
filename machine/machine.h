// The machine: the model-level registry of the library's three charts, their
// dispatch, the once-per-simulation initialization and termination, and the
// cached optimization information.
#pragma once

#include "host/mx.h"
#include "host/simblock.h"

constexpr char kMachineName[] = "Varnholt";

// 1 when `machine_name` is exactly "Varnholt" and the chart handled the call.
unsigned Varnholt_dispatch_by_machine_name(SimBlock* block, const char* machine_name,
                                           int chart_number, const char* specialization,
                                           int method, void* data);
// 1 after calling chart 1, 2 or 3's method dispatcher; 0 for other numbers.
unsigned Varnholt_dispatch_by_chart(SimBlock* block, int chart_number,
                                    const char* specialization, int method, void* data);

void Varnholt_machine_initialize(SimBlock* block);  // first start of a simulation
void Varnholt_machine_terminate();                  // first terminate of a simulation
void Varnholt_register_with_debugger();

// The persistent optimization-info array, loaded through MATLAB on first use.
mxArray* Varnholt_optimization_info();
void Varnholt_release_optimization_info();
