// The step hooks a block body calls while it runs: chart notifications, range
// and consistency checks, symbol scopes, coverage marks, line hooks and the
// bounds-error report. Each updates the runtime's step state and forwards an
// event to the observer; with no observer a hook costs a branch and allocates
// nothing (a scope frame or a line counter is made once, on first use).
#include "host/debugger_state.h"

namespace {

using namespace host::debugger_internal;
using host::DebugObserver;
using host::ScopeVariable;

constexpr int kMaxReservedVariables = 4096;

const char* name_at(const Scope& scope, int index) {
  if (scope.names == nullptr || index < 0 || index >= scope.name_count) return "";
  const char* name = scope.names[index];
  return name != nullptr ? name : "";
}

Scope* innermost() {
  State& s = state();
  return s.scope_depth == 0 ? nullptr : &s.scope_frames[s.scope_depth - 1];
}

void add_variable(double* address, int index, SfrtReadMarshaller read, SfrtWriteMarshaller write) {
  Scope* scope = innermost();
  if (scope == nullptr) return;  // an add outside any scope has nowhere to go
  scope->entries.push_back(ScopeEntry{name_at(*scope, index), index, address, read, write});
  scope->view_current = false;
}

// The line counter of the instance's chart file, remembered for the instance
// last counted so that a step's hooks do not search the registry.
LineCounter* line_counter_of(uint32_t chart, uint32_t instance) {
  State& s = state();
  if (s.counted_chart != chart || s.counted_instance != instance || s.counted_chart == 0 ||
      s.counted_lines == nullptr) {
    const host::InstanceRecord* record = find_instance_record(chart, instance);
    if (record == nullptr) return nullptr;
    s.counted_chart = chart;
    s.counted_instance = instance;
    s.counted_lines = &s.line_counters[record->chart_file_number];
  }
  return s.counted_lines;
}

}  // namespace

namespace host::debugger {

const std::vector<ScopeVariable>& scope() {
  static const std::vector<ScopeVariable> kNone;
  Scope* s = innermost();
  if (s == nullptr) return kNone;
  if (!s->view_current) {
    s->view.resize(s->entries.size());
    for (std::size_t k = 0; k < s->entries.size(); ++k) {
      const ScopeEntry& e = s->entries[k];
      ScopeVariable& v = s->view[k];
      v.name = e.name;
      v.index = e.index;
      v.address = e.address;
      v.read = e.read;
      v.write = e.write;
    }
    s->view_current = true;
  }
  return s->view;
}
uint32_t scope_chart() { return state().scope_chart; }
uint32_t scope_instance() { return state().scope_instance; }

}  // namespace host::debugger

namespace host {

void debugger_notify_bounds_error(uint32_t machine, uint32_t chart, uint32_t instance,
                                  int32_t index, int32_t lower, int32_t upper,
                                  int32_t dimension) {
  if (DebugObserver* o = state().observer) {
    emit(o, "array_bounds_error", machine, chart, instance,
         {double(index), double(lower), double(upper), double(dimension)});
  }
}

void debugger_notify_error(const char* text) {
  State& s = state();
  if (DebugObserver* o = s.observer) {
    DebugEvent event;
    event.kind = "error_raised";
    event.machine = 0;
    event.chart = s.scope_chart;
    event.instance = s.scope_instance;
    event.text = text;
    o->on_event(event);
  }
}

}  // namespace host

extern "C" {

void sfrt_debug_chart_call(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                           int tag, int object, int event, int c, int d, double time, int e) {
  State& s = state();
  s.scope_chart = chart;
  s.scope_instance = instance;
  if (DebugObserver* o = s.observer) {
    emit(o, "debug_chart_call", machine, chart, instance,
         {double(a), double(b), double(tag), double(object), double(event), double(c), double(d),
          time, double(e)});
  }
}

// The runtime keeps no ranges for these charts' data: the check only reports.
double sfrt_data_range_check(uint32_t machine, uint32_t chart, uint32_t instance, int data,
                             double value) {
  if (DebugObserver* o = state().observer) {
    emit(o, "data_range_check", machine, chart, instance, {double(data), value});
  }
  return value;
}

void sfrt_check_state_inconsistency(uint32_t machine, uint32_t chart, uint32_t instance) {
  if (DebugObserver* o = state().observer) {
    emit(o, "check_state_inconsistency", machine, chart, instance, {});
  }
}

void sfrt_symbol_scope_push(int a, int name_count, int variable_count, const char* const* names,
                            uint32_t* /*scratch*/) {
  State& s = state();
  if (s.scope_depth == s.scope_frames.size()) s.scope_frames.emplace_back();
  Scope& scope = s.scope_frames[s.scope_depth++];
  scope.names = names;
  scope.name_count = name_count > 0 ? name_count : 0;
  scope.forget_variables();
  // Room for the announced variables, so the adds of a step do not grow the
  // frame; an absurd count is not trusted with a reservation.
  if (variable_count > 0 && variable_count <= kMaxReservedVariables) {
    scope.entries.reserve(static_cast<std::size_t>(variable_count));
  }
  if (DebugObserver* o = s.observer) {
    emit(o, "symbol_scope_push", 0, 0, 0, {double(a), double(name_count), double(variable_count)});
  }
}

void sfrt_symbol_scope_add(double* address, int index, SfrtReadMarshaller read,
                           SfrtWriteMarshaller write) {
  add_variable(address, index, read, write);
  if (DebugObserver* o = state().observer) {
    const Scope* scope = innermost();
    emit(o, "symbol_scope_add", 0, 0, 0, {double(index), write != nullptr ? 1.0 : 0.0},
         scope != nullptr ? name_at(*scope, index) : "");
  }
}

void sfrt_symbol_scope_add_readonly(double* address, int index, SfrtReadMarshaller read) {
  add_variable(address, index, read, nullptr);
  if (DebugObserver* o = state().observer) {
    const Scope* scope = innermost();
    emit(o, "symbol_scope_add_readonly", 0, 0, 0, {double(index)},
         scope != nullptr ? name_at(*scope, index) : "");
  }
}

// The observer hears of the pop while the scope's variables are still there.
void sfrt_symbol_scope_pop(void) {
  State& s = state();
  if (DebugObserver* o = s.observer) emit(o, "symbol_scope_pop", 0, 0, 0, {});
  if (s.scope_depth == 0) return;
  s.scope_frames[--s.scope_depth].forget_variables();
}

void sfrt_coverage_eml_fcn(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                           int c, int d, int e) {
  if (DebugObserver* o = state().observer) {
    emit(o, "coverage_eml_fcn", machine, chart, instance,
         {double(a), double(b), double(c), double(d), double(e)});
  }
}

// Counts the line for the instance's chart file number (the negated last line
// that ends a script function is counted under its own, negative, number),
// then lets the observer stop there.
void sfrt_debug_line_hook(uint32_t machine, uint32_t chart, uint32_t instance, int a, int event,
                          int line, double time, int b) {
  State& s = state();
  s.scope_chart = chart;
  s.scope_instance = instance;
  if (LineCounter* counter = line_counter_of(chart, instance)) counter->count(line);
  if (DebugObserver* o = s.observer) {
    emit(o, "debug_line_hook", machine, chart, instance,
         {double(a), double(event), double(line), time, double(b)});
  }
}

}  // extern "C"
