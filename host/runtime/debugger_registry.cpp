// The debugger's registry of machines, charts, instances and their data, and the
// coverage registrations: what the model library tells the runtime at start.
//
// Numbering: machines are numbered 1, 2, 3 ... over the whole process. A chart
// is known by (machine, chart file number); its debugger chart number is the
// lowest number above every chart number still registered, so the charts of
// one simulation are numbered 1, 2, 3 in the order they first register, and two
// machines alive at once never share a chart number (instances are found by
// chart and instance number alone). Instance numbers run 1, 2, 3 ... per chart.
#include <algorithm>
#include <string>

#include "host/runtime/debugger_state.h"

namespace host::debugger_internal {

// Priority 101 has this object built before namespace-scope objects of default priority, so a
// registration made from another file's static constructor finds its containers already
// constructed.
State g_state __attribute__((init_priority(101)));

// Fills one event on the stack and hands it over synchronously. The observer is dereferenced
// unchecked, so callers test it for null first. A null text leaves the event's text at its
// default.
void emit_list(DebugObserver* observer, const char* kind, uint32_t machine, uint32_t chart,
               uint32_t instance, const std::vector<double>& args, const char* text) {
  DebugEvent event;
  event.kind = kind;
  event.machine = machine;
  event.chart = chart;
  event.instance = instance;
  event.args = args;
  if (text != nullptr) event.text = text;
  observer->on_event(event);
}

// The form for argument lists whose length is fixed at the call. The vector is built only here,
// once an observer is known to exist; lists sized at run time go to emit_list directly.
void emit(DebugObserver* observer, const char* kind, uint32_t machine, uint32_t chart,
          uint32_t instance, std::initializer_list<double> args, const char* text) {
  emit_list(observer, kind, machine, chart, instance, std::vector<double>(args), text);
}

// The map is keyed by chart number alone, so the machine is compared afterwards: a number held by
// another machine's chart gives null, as an unregistered one does.
ChartRecord* find_chart(uint32_t machine, uint32_t chart) {
  auto it = state().charts.find(chart);
  if (it == state().charts.end() || it->second.machine != machine) return nullptr;
  return &it->second;
}

// The result points into a vector. Registering another instance or terminating a machine may move
// or remove the record, so use the pointer at once and don't keep it across such calls.
InstanceRecord* find_instance_record(uint32_t chart, uint32_t instance) {
  for (InstanceRecord& r : state().instances) {
    if (r.chart == chart && r.instance == instance) return &r;
  }
  return nullptr;
}

}  // namespace host::debugger_internal

namespace {

// Records of terminated machines kept for inspection.
constexpr std::size_t kTerminatedMachinesKept = 16;

using namespace host::debugger_internal;
using host::ChartRecord;
using host::DataRecord;
using host::DebugObserver;
using host::InstanceRecord;
using host::MachineRecord;

// Also finds machines already terminated, as long as their records are kept. The pointer has the
// same short life as one from find_instance_record.
MachineRecord* find_machine(uint32_t number) {
  for (MachineRecord& m : state().machines) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

// Gaps are not refilled: with charts 1 and 3 registered the next is 4, and with none it is 1. Once
// the highest chart is erased, its number can be given out again, so a chart number identifies a
// chart only while that chart is registered.
uint32_t next_chart_number() {
  uint32_t highest = 0;
  for (const auto& [number, chart] : state().charts) highest = std::max(highest, number);
  return highest + 1;
}

// Finds the instance's own record of a data item, making it on first use; null means that the
// instance is not registered. The chart's description is copied at that moment only, so
// sfrt_debug_set_data_props has to come before the first per-instance call for the item, or its
// name, scope and ports stay unset here.
DataRecord* instance_data(uint32_t chart, uint32_t instance, int data) {
  InstanceRecord* record = find_instance_record(chart, instance);
  if (record == nullptr) return nullptr;
  auto it = record->data.find(data);
  if (it == record->data.end()) {
    DataRecord fresh;
    fresh.number = data;
    // Start from what the chart said about the item (name, scope, ports).
    if (const ChartRecord* c = find_chart(record->machine, chart)) {
      auto props = c->data.find(data);
      if (props != c->data.end()) fresh = props->second;
    }
    it = record->data.emplace(data, fresh).first;
  }
  return &it->second;
}

// Events of registration operations that only say what they were given.
void notify(const char* kind, uint32_t machine, uint32_t chart, uint32_t instance,
            std::initializer_list<double> args, const char* text = nullptr) {
  // With no observer this is one test and nothing is allocated. Callers update the registry before
  // calling it, so an observer that looks up the record from inside the event sees the new state.
  if (DebugObserver* o = state().observer) emit(o, kind, machine, chart, instance, args, text);
}

}  // namespace

namespace host::debugger {

// The pointer is stored as given and nothing here deletes it, so the observer has to outlive its
// registration. Null turns the events off.
void set_observer(DebugObserver* observer) { state().observer = observer; }
DebugObserver* observer() { return state().observer; }
// This and the next two accessors return the live containers, not snapshots: later registrations,
// terminations and clear() change what the caller holds.
const std::vector<MachineRecord>& machines() { return state().machines; }
const std::map<uint32_t, ChartRecord>& charts() { return state().charts; }
const std::vector<InstanceRecord>& instances() { return state().instances; }
const InstanceRecord* find_instance(uint32_t chart, uint32_t instance) {
  return find_instance_record(chart, instance);
}

// Empties the registry, scopes and line counts but leaves the observer and the last machine number
// alone. Machine numbers therefore go on rising after a clear, while chart numbers start again at
// 1.
void clear() {
  State& s = state();
  s.machines.clear();
  s.charts.clear();
  s.instances.clear();
  // Every frame is emptied, not just the active ones, and the frames themselves stay for reuse by
  // later pushes.
  for (Scope& frame : s.scope_frames) frame.forget_variables();
  s.set_scope_depth(0);
  s.scope_chart = s.scope_instance = 0;
  s.line_counters.clear();
  s.line_count_view.clear();
  // These entries hold pointers into line_counters, emptied above. Left in place, the next line
  // hook for a matching chart and instance would count through a dangling pointer.
  s.counted.fill({});
}

}  // namespace host::debugger

extern "C" {

// ---------------- machines ----------------

uint32_t sfrt_debug_register_machine(const char* name, const char* target, int flag, int charts,
                                     int c1, int c2, int c3) {
  State& s = state();
  MachineRecord record;
  // Neither termination nor clear() lowers this counter, so a number is not handed to a second
  // machine.
  record.number = ++s.last_machine_number;
  record.name = name != nullptr ? name : "";
  record.target = target != nullptr ? target : "";
  // The count the caller announced; it is not updated as charts register.
  record.charts = charts;
  s.machines.push_back(record);
  notify("debug_register_machine", record.number, 0, 0,
         {double(flag), double(charts), double(c1), double(c2), double(c3)}, name);
  return record.number;
}

// Only the observer hears of the bounds; nothing is stored. The same holds for the other entry
// points here whose body is a lone notify call.
void sfrt_debug_set_machine_event_bounds(uint32_t machine, int lo, int hi) {
  notify("debug_set_machine_event_bounds", machine, 0, 0, {double(lo), double(hi)});
}

void sfrt_debug_set_machine_data_offset(uint32_t machine, int offset) {
  notify("debug_set_machine_data_offset", machine, 0, 0, {double(offset)});
}

// Marks the machine, trims old machine records, then drops its charts and instances. Line counters
// stay, since they are kept per chart file number and can still be read after the simulation ends.
// An unknown number marks nothing, but its event is still sent.
void sfrt_debug_terminate_machine(uint32_t machine) {
  State& s = state();
  if (MachineRecord* m = find_machine(machine)) m->terminated = true;
  // A host that runs simulation after simulation would otherwise keep one
  // record per finished simulation for ever: keep only the latest few.
  std::size_t terminated = 0;
  for (const MachineRecord& m : s.machines) terminated += m.terminated ? 1 : 0;
  // Records stand in registration order, so the earliest registered terminated machines go first,
  // whatever order they ended in. With 17 terminated, the first of them is erased and 16 remain;
  // running machines are stepped over and don't count towards the limit.
  for (auto it = s.machines.begin();
       terminated > kTerminatedMachinesKept && it != s.machines.end();) {
    if (it->terminated) {
      it = s.machines.erase(it);
      --terminated;
    } else {
      ++it;
    }
  }
  std::erase_if(s.charts, [machine](const auto& entry) { return entry.second.machine == machine; });
  std::erase_if(s.instances, [machine](const InstanceRecord& r) { return r.machine == machine; });
  // Chart numbers are reused: if chart 1 of file 3 ends and the next simulation's chart 1 is file
  // 5, a stale entry would add the new chart's lines to file 3.
  s.counted.fill({});  // a remembered instance may be gone
  notify("debug_terminate_machine", machine, 0, 0, {});
}

// ---------------- charts and instances ----------------

int sfrt_debug_register_chart(uint32_t machine, int chart_file_number, int a, int b, int data_count,
                              int e, int f, int g, int h, int i, uint32_t* chart_number,
                              uint32_t* instance_number, const char* path, SimBlock* block) {
  // Each call adds one instance; the chart is added only when its machine and file number are new.
  // Registering file 2 twice on an empty registry gives chart 1, instance 1 and returns 0, then
  // chart 1, instance 2 and returns 1.
  State& s = state();
  ChartRecord* chart = nullptr;
  for (auto& [number, record] : s.charts) {
    if (record.machine == machine && record.chart_file_number == chart_file_number) {
      chart = &record;
      break;
    }
  }
  const bool known = chart != nullptr;
  if (!known) {
    ChartRecord fresh;
    fresh.machine = machine;
    fresh.chart = next_chart_number();
    fresh.chart_file_number = chart_file_number;
    // Taken from the first registration only; a later instance's count reaches the observer but
    // not the record.
    fresh.data_count = data_count;
    chart = &s.charts.emplace(fresh.chart, fresh).first->second;
  }
  // Comparing the chart number is enough, because no two registered charts share one. With no
  // instance found this stays 0, and the new one becomes 1.
  uint32_t instance = 0;
  for (const InstanceRecord& r : s.instances) {
    if (r.chart == chart->chart) instance = std::max(instance, r.instance);
  }
  InstanceRecord record;
  record.machine = machine;
  record.chart = chart->chart;
  record.instance = instance + 1;
  record.chart_file_number = chart_file_number;
  record.path = path != nullptr ? path : "";
  // Kept as a bare pointer. Reading or writing a scope variable later fetches the block's user
  // data through it, so the block must live until its machine is terminated or the registry is
  // cleared.
  record.block = block;
  s.instances.push_back(record);
  if (chart_number != nullptr) *chart_number = record.chart;
  if (instance_number != nullptr) *instance_number = record.instance;
  notify("debug_register_chart", machine, record.chart, record.instance,
         {double(chart_file_number), double(a), double(b), double(data_count), double(e), double(f),
          double(g), double(h), double(i)},
         path);
  return known ? 1 : 0;
}

void sfrt_debug_reset_instance_state(uint32_t machine, uint32_t chart, uint32_t instance) {
  notify("debug_reset_instance_state", machine, chart, instance, {});
}

// Events about a whole chart carry instance 0, which no instance has because numbering starts at
// 1.
void sfrt_debug_set_chart_option(uint32_t machine, uint32_t chart, int option) {
  notify("debug_set_chart_option", machine, chart, 0, {double(option)});
}

void sfrt_debug_set_chart_thresholds(uint32_t machine, uint32_t chart, int a, int b, int c) {
  notify("debug_set_chart_thresholds", machine, chart, 0, {double(a), double(b), double(c)});
}

void sfrt_debug_set_data_props(uint32_t machine, uint32_t chart, int data, int scope, int input,
                               int output, const char* name) {
  // A repeated call overwrites the item. For an unregistered chart nothing is stored, yet the
  // event still goes out.
  if (ChartRecord* c = find_chart(machine, chart)) {
    DataRecord& d = c->data[data];
    d.number = data;
    d.scope = scope;
    d.input = input;
    d.output = output;
    d.name = name != nullptr ? name : "";
  }
  notify("debug_set_data_props", machine, chart, 0,
         {double(data), double(scope), double(input), double(output)}, name);
}

void sfrt_debug_set_state_info(uint32_t machine, uint32_t chart, int a, int b, int c) {
  notify("debug_set_state_info", machine, chart, 0, {double(a), double(b), double(c)});
}

void sfrt_debug_set_child_count(uint32_t machine, uint32_t chart, int n) {
  notify("debug_set_child_count", machine, chart, 0, {double(n)});
}

void sfrt_debug_set_chart_flag(uint32_t machine, uint32_t chart, int flag) {
  notify("debug_set_chart_flag", machine, chart, 0, {double(flag)});
}

void sfrt_debug_set_instance_counts(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                    int b, int c, int d, int e) {
  notify("debug_set_instance_counts", machine, chart, instance,
         {double(a), double(b), double(c), double(d), double(e)});
}

// The last of the once-per-chart descriptions.
void sfrt_debug_set_chart_tables(uint32_t machine, uint32_t chart, int a, int b, int c, int d,
                                 int e, int f, int g, int h, int i, int j, int k, int l, int m) {
  if (ChartRecord* record = find_chart(machine, chart)) record->described = true;
  notify("debug_set_chart_tables", machine, chart, 0,
         {double(a), double(b), double(c), double(d), double(e), double(f), double(g), double(h),
          double(i), double(j), double(k), double(l), double(m)});
}

void sfrt_debug_set_data_compiled_props(uint32_t machine, uint32_t chart, uint32_t instance,
                                        int data, int type, int ndims, const int* dims, int fixpt,
                                        int is_signed, int word_length, double bias, double slope,
                                        int exponent, int complex, SfrtReadMarshaller read,
                                        SfrtWriteMarshaller write) {
  // A null list or a non-positive ndims counts as no dimensions, which keeps both the copy and the
  // loop below from reading through dims.
  const int dim_count = dims != nullptr && ndims > 0 ? ndims : 0;
  // Only type, dimensions and marshallers are stored; the fixed-point and complex arguments go to
  // the observer alone.
  if (DataRecord* d = instance_data(chart, instance, data)) {
    d->type = type;
    d->dims.assign(dims, dims + dim_count);
    d->read = read;
    d->write = write;
  }
  if (DebugObserver* o = state().observer) {
    // The dimension list stands in the arguments where its address was passed.
    std::vector<double> args{double(data), double(type), double(ndims)};
    // The argument list varies in length: for ndims 2 with dimensions 3 and 4 it holds data, type,
    // 2, 3, 4 and then nine more values, 14 in all. A reader has to step over the dimensions to
    // find the rest.
    for (int k = 0; k < dim_count; ++k) args.push_back(dims[k]);
    for (double v :
         {double(fixpt), double(is_signed), double(word_length), bias, slope, double(exponent),
          double(complex), read != nullptr ? 1.0 : 0.0, write != nullptr ? 1.0 : 0.0}) {
      args.push_back(v);
    }
    emit_list(o, "debug_set_data_compiled_props", machine, chart, instance, args);
  }
}

void sfrt_debug_set_data_value_pointer(uint32_t machine, uint32_t chart, uint32_t instance,
                                       int data, void* value, int flag) {
  // Stores the address without reading through it. The event carries the item number and flag but
  // not the address.
  if (DataRecord* d = instance_data(chart, instance, data)) d->value = value;
  notify("debug_set_data_value_pointer", machine, chart, instance, {double(data), double(flag)});
}

// ---------------- coverage ----------------

void sfrt_coverage_init_chart(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                              int c, int d) {
  notify("coverage_init_chart", machine, chart, instance,
         {double(a), double(b), double(c), double(d)});
}

void sfrt_coverage_init_state(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                              int c, int d, int e, int f, int g, int h) {
  notify("coverage_init_state", machine, chart, instance,
         {double(a), double(b), double(c), double(d), double(e), double(f), double(g), double(h)});
}

void sfrt_coverage_init_transition(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                   int b, int c, int d, int e, int f) {
  notify("coverage_init_transition", machine, chart, instance,
         {double(a), double(b), double(c), double(d), double(e), double(f)});
}

void sfrt_coverage_init_script(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                               int c, int d, int e, int f, int g, int h, int i, int j, int k) {
  notify("coverage_init_script", machine, chart, instance,
         {double(a), double(b), double(c), double(d), double(e), double(f), double(g), double(h),
          double(i), double(j), double(k)});
}

void sfrt_coverage_init_script_function(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                        int b, const char* name, int start, int c,
                                        int end_position) {
  // The instance holds one script function, so a later call replaces the name and end position.
  // The other positions are only reported.
  if (InstanceRecord* record = find_instance_record(chart, instance)) {
    record->script_function = name != nullptr ? name : "";
    record->script_end_position = end_position;
  }
  notify("coverage_init_script_function", machine, chart, instance,
         {double(a), double(b), double(start), double(c), double(end_position)}, name);
}

}  // extern "C"
