// What every block body does around its statements: the chart notifications,
// the symbol scope of its script variables, the coverage entry and the line
// hooks. Chart 2's body uses it the same way as charts 1 and 3.
//
// A body keeps its script variables as local doubles (a vector or a matrix as
// a local array of 3, 6 or 9 doubles) and lists their addresses in the order
// of its chart's script scope rows (ChartDescription::script, whose tables in
// chart/cN/ are sized by the body's count below):
//
//   double* const addresses[kChart2ScriptVariableCount] = {&q1, &q2, ..., J, ..., y};
//   uint32_t scratch[kChart2ScriptVariableCount];
//   script_chart_call(instance, kScriptBodyStartTag);
//   ... copy the input ...
//   script_scope_push(instance, addresses, scratch);
//   script_function_entry(instance);
//   script_line(instance, 4); q1 = u[0];
//   ...
//   script_line(instance, -40);
//   script_scope_pop();
//   ... write the outputs ...
//   script_chart_call(instance, kScriptBodyEndTag);
//
// Row k is registered with address k: writable rows with the chart's read and
// write marshaller of their shape, read-only rows with the read marshaller
// only. Everything here is free of allocation and of MATLAB calls.
#pragma once

#include <cstdint>

#include "host/runtime/sfrt.h"
#include "model/shared/chart_description.h"
#include "model/shared/chart_instance.h"
#include "model/shared/machine_globals.h"

// How many script variables each body has.
constexpr int kChart1ScriptVariableCount = 19;
constexpr int kChart2ScriptVariableCount = 30;
constexpr int kChart3ScriptVariableCount = 7;

// Tags of the body's chart notifications.
constexpr int kScriptBodyStartTag = 3;
constexpr int kScriptBodyEndTag = 999;

// A chart notification with the chart's object number, the instance's current
// event and the model's chart time.
void script_chart_call(const ChartInstance* instance, int tag);
// Pushes the chart's script scope (its names, `scratch` of one entry per
// variable owned by the call) and registers the variables at `addresses`: the
// chart's whole constant table in one runtime call.
void script_scope_push(const ChartInstance* instance, double* const* addresses, uint32_t* scratch);
// Coverage: entry into the script function "eML_blk_kernel".
void script_function_entry(const ChartInstance* instance);
// The line hook; the debugger may change writable variables before it returns.
// Inline: a body makes one per statement.
inline void script_line(const ChartInstance* instance, int line) {
  sfrt_debug_line_hook(machine_debug_number, instance->chart_number, instance->instance_number, 0,
                       instance->current_event, line, chart_time, 0);
}
void script_scope_pop();
