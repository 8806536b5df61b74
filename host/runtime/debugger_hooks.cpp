// The step hooks a block body calls while it runs: chart notifications, range
// and consistency checks, symbol scopes, coverage marks, line hooks and the
// bounds-error report. Each updates the runtime's step state and forwards an
// event to the observer; with no observer a hook costs a branch and allocates
// nothing (a scope frame or a line counter is made once, on first use).
//
// A step makes some seventy of these calls, so each hook does its common case
// in line and leaves the observer's event, the first use of a frame or counter
// and any growth to out-of-line functions; the line hook and the scope adds, a
// step's most frequent calls, need no stack frame of their own.
#include "host/runtime/debugger_state.h"

namespace {

using namespace host::debugger_internal;
using host::DebugObserver;
using host::ScopeVariable;

constexpr int kMaxReservedVariables = 4096;

Scope* innermost() { return state().innermost_scope; }

// The observer's event of a hook, with the hook's numeric arguments in order.
template <typename... Numbers>
[[gnu::noinline, gnu::cold]] void report(const char* kind, uint32_t machine, uint32_t chart,
                                         uint32_t instance, Numbers... numbers) {
  emit(state().observer, kind, machine, chart, instance, {double(numbers)...});
}

// The event of a scope add names the variable as its scope's table has it.
[[gnu::noinline, gnu::cold]] void report_add(const char* kind, int index, SfrtWriteMarshaller write,
                                             bool readonly) {
  const Scope* scope = innermost();
  const char* name = scope != nullptr ? scope->name_at(index) : "";
  if (readonly) {
    emit(state().observer, kind, 0, 0, 0, {double(index)}, name);
  } else {
    emit(state().observer, kind, 0, 0, 0, {double(index), write != nullptr ? 1.0 : 0.0}, name);
  }
}

[[gnu::noinline]] void grow_frames() { state().scope_frames.emplace_back(); }

[[gnu::noinline]] void grow_entries(Scope& scope, std::size_t n) { scope.grow(n); }

void add_variable(double* address, int index, SfrtReadMarshaller read, SfrtWriteMarshaller write) {
  Scope* scope = innermost();
  if (scope == nullptr) return;  // an add outside any scope has nowhere to go
  scope->settle();               // a table noted before this add comes first
  if (scope->next == scope->end) {
    const std::size_t used = scope->count();
    grow_entries(*scope, used < 8 ? 16 : 2 * used);
  }
  *scope->next++ = ScopeEntry{index, address, read, write};
  scope->view_current = false;
}

// A scope add in full: the variable, then the observer's event.
[[gnu::noinline]] void add_in_full(double* address, int index, SfrtReadMarshaller read,
                                   SfrtWriteMarshaller write, const char* kind, bool readonly) {
  add_variable(address, index, read, write);
  if (state().observer != nullptr) report_add(kind, index, write, readonly);
}

// The common scope add, with no observer and room in the frame, done in place;
// anything else is left to add_in_full. Gives false when it did nothing.
inline bool add_in_place(double* address, int index, SfrtReadMarshaller read,
                         SfrtWriteMarshaller write) {
  State& s = state();
  Scope* scope = s.innermost_scope;
  if (s.observer != nullptr || scope == nullptr || scope->next == scope->end ||
      scope->pending_count != 0)
    return false;
  *scope->next++ = ScopeEntry{index, address, read, write};
  scope->view_current = false;
  return true;
}

// The line counter of the instance's chart file, from the instances counted
// recently (which it then leads) or else from the registry.
[[gnu::noinline]] LineCounter* find_line_counter(uint32_t chart, uint32_t instance) {
  State& s = state();
  std::size_t found = s.counted.size() - 1;  // the least recent makes room
  State::CountedInstance entry;
  for (std::size_t k = 0; k < s.counted.size(); ++k) {
    const State::CountedInstance& c = s.counted[k];
    if (c.lines != nullptr && c.chart == chart && c.instance == instance) {
      found = k;
      entry = c;
      break;
    }
  }
  if (entry.lines == nullptr) {
    const host::InstanceRecord* record = find_instance_record(chart, instance);
    if (record == nullptr) return nullptr;
    entry = State::CountedInstance{chart, instance, &s.line_counters[record->chart_file_number]};
  }
  for (std::size_t k = found; k > 0; --k) s.counted[k] = s.counted[k - 1];
  s.counted[0] = entry;
  return entry.lines;
}

[[gnu::noinline]] void line_hook_in_full(uint32_t machine, uint32_t chart, uint32_t instance,
                                         int reserved1, int event, int line, double time,
                                         int reserved2) {
  State& s = state();
  s.scope_chart = chart;
  s.scope_instance = instance;
  const State::CountedInstance& last = s.counted[0];
  LineCounter* counter = last.lines;
  if (counter == nullptr || last.chart != chart || last.instance != instance) {
    counter = find_line_counter(chart, instance);
  }
  if (counter != nullptr) counter->count(line);
  if (s.observer != nullptr) {
    report("debug_line_hook", machine, chart, instance, reserved1, event, line, time, reserved2);
  }
}

}  // namespace

namespace host::debugger {

const std::vector<ScopeVariable>& scope() {
  static const std::vector<ScopeVariable> kNone;
  Scope* s = innermost();
  if (s == nullptr) return kNone;
  s->settle();
  if (!s->view_current) {
    s->view.resize(s->count());
    for (std::size_t k = 0; k < s->view.size(); ++k) {
      const ScopeEntry& e = s->storage[k];
      ScopeVariable& v = s->view[k];
      v.name = s->name_at(e.index);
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
                                  int32_t index, int32_t lower, int32_t upper, int32_t dimension) {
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

void sfrt_debug_chart_call(uint32_t machine, uint32_t chart, uint32_t instance, int object_type,
                           int object_subtype, int tag, int object, int event, int reserved1,
                           int reserved2, double time, int reserved3) {
  State& s = state();
  s.scope_chart = chart;
  s.scope_instance = instance;
  if (s.observer != nullptr) [[unlikely]] {
    report("debug_chart_call", machine, chart, instance, object_type, object_subtype, tag, object,
           event, reserved1, reserved2, time, reserved3);
  }
}

// The runtime keeps no ranges for these charts' data: the check only reports.
double sfrt_data_range_check(uint32_t machine, uint32_t chart, uint32_t instance, int data,
                             double value) {
  if (state().observer != nullptr) [[unlikely]] {
    report("data_range_check", machine, chart, instance, data, value);
  }
  return value;
}

void sfrt_check_state_inconsistency(uint32_t machine, uint32_t chart, uint32_t instance) {
  if (state().observer != nullptr) [[unlikely]] {
    report("check_state_inconsistency", machine, chart, instance);
  }
}

void sfrt_symbol_scope_push(int a, int name_count, int variable_count, const char* const* names,
                            uint32_t* /*scratch*/) {
  State& s = state();
  if (s.scope_depth == s.scope_frames.size()) [[unlikely]]
    grow_frames();
  s.set_scope_depth(s.scope_depth + 1);
  Scope& scope = *s.innermost_scope;
  scope.names = names;
  scope.name_count = name_count > 0 ? name_count : 0;
  scope.forget_variables();
  // Room for the announced variables, so the adds of a step do not grow the
  // frame; an absurd count is not trusted with a reservation.
  if (variable_count > 0 && variable_count <= kMaxReservedVariables &&
      static_cast<std::size_t>(variable_count) > scope.storage.size()) [[unlikely]] {
    grow_entries(scope, static_cast<std::size_t>(variable_count));
  }
  if (s.observer != nullptr) [[unlikely]] {
    report("symbol_scope_push", 0, 0, 0, a, name_count, variable_count);
  }
}

void sfrt_symbol_scope_add(double* address, int index, SfrtReadMarshaller read,
                           SfrtWriteMarshaller write) {
  if (add_in_place(address, index, read, write)) [[likely]]
    return;
  add_in_full(address, index, read, write, "symbol_scope_add", false);
}

void sfrt_symbol_scope_add_readonly(double* address, int index, SfrtReadMarshaller read) {
  if (add_in_place(address, index, read, nullptr)) [[likely]]
    return;
  add_in_full(address, index, read, nullptr, "symbol_scope_add_readonly", true);
}

// A body's whole table: with no observer it is noted for the scope in one
// step (see Scope); otherwise each row is its own add, with its event.
void sfrt_symbol_scope_add_table(double* const* addresses, const SfrtScopeVariable* variables,
                                 int count) {
  State& s = state();
  Scope* scope = s.innermost_scope;
  if (s.observer == nullptr && scope != nullptr && scope->pending_count == 0 && count > 0)
      [[likely]] {
    scope->pending_rows = variables;
    scope->pending_addresses = addresses;
    scope->pending_count = count;
    scope->view_current = false;
    return;
  }
  for (int k = 0; k < count; ++k) {
    const SfrtScopeVariable& v = variables[k];
    if (v.writable != 0) {
      sfrt_symbol_scope_add(addresses[k], v.index, v.read, v.write);
    } else {
      sfrt_symbol_scope_add_readonly(addresses[k], v.index, v.read);
    }
  }
}

// The observer hears of the pop while the scope's variables are still there.
void sfrt_symbol_scope_pop(void) {
  State& s = state();
  if (s.observer != nullptr) [[unlikely]]
    report("symbol_scope_pop", 0, 0, 0);
  if (s.scope_depth == 0) return;
  s.innermost_scope->forget_variables();
  s.set_scope_depth(s.scope_depth - 1);
}

void sfrt_coverage_eml_fcn(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b, int c,
                           int d, int e) {
  if (state().observer != nullptr) [[unlikely]] {
    report("coverage_eml_fcn", machine, chart, instance, a, b, c, d, e);
  }
}

// Counts the line for the instance's chart file number (the negated last line
// that ends a script function is counted under its own, negative, number),
// then lets the observer stop there. The common case, a line of the instance
// counted last with no observer, is counted in place.
void sfrt_debug_line_hook(uint32_t machine, uint32_t chart, uint32_t instance, int reserved1,
                          int event, int line, double time, int reserved2) {
  State& s = state();
  const State::CountedInstance& last = s.counted[0];
  LineCounter* counter = last.lines;
  if (counter != nullptr && last.chart == chart && last.instance == instance &&
      s.observer == nullptr && line >= -LineCounter::kDenseLimit &&
      line <= LineCounter::kDenseLimit) [[likely]] {
    s.scope_chart = chart;
    s.scope_instance = instance;
    ++counter->dense[static_cast<std::size_t>(line + LineCounter::kDenseLimit)];
    return;
  }
  line_hook_in_full(machine, chart, instance, reserved1, event, line, time, reserved2);
}

}  // extern "C"
