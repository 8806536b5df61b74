// The debugger protocol around a block body: notifications, symbol scope,
// coverage entry and line hooks.
#include "model/blocks/script_scope.h"

#include "model/shared/chart_instance.h"
#include "model/shared/machine_globals.h"

// Marks one end of a block body: the tag is 3 before the input is copied and 999 after the outputs
// are written. Both calls lie outside the push and pop of the scope, so none of the body's
// variables is registered at either. The event and the chart time are read afresh at each call.
void script_chart_call(const ChartInstance* instance, int tag) {
  sfrt_debug_chart_call(machine_debug_number, instance->chart_number, instance->instance_number, 1,
                        1, tag, instance->chart->object_number, instance->current_event, 0, 0,
                        chart_time, 1);
}

// The scope is opened first, because the rows added next belong to it. Both `addresses` and
// `scratch` need scope.count entries, and address k must be that of the variable in row k. The
// runtime is given pointers to the body's locals, not values, so those locals must stay alive
// until script_scope_pop.
void script_scope_push(const ChartInstance* instance, double* const* addresses, uint32_t* scratch) {
  const ScriptScope& scope = instance->chart->script;
  sfrt_symbol_scope_push(0, scope.count, scope.count, scope.names, scratch);
  sfrt_symbol_scope_add_table(addresses, scope.rows, scope.count);
}

// A body calls this once, after the push and before its first line hook, so the script's variables
// are already registered when the entry is counted.
void script_function_entry(const ChartInstance* instance) {
  sfrt_coverage_eml_fcn(machine_debug_number, instance->chart_number, instance->instance_number, 0,
                        0, 1, 0, 0);
}

// Pairs with one script_scope_push. It must run before the body returns, since the registered
// addresses point into that body's stack frame, and after the last line hook (the one with the
// negative line), where the variables can still be inspected.
void script_scope_pop() { sfrt_symbol_scope_pop(); }
