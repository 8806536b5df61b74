// The debugger and coverage registries the runtime keeps and the events it
// forwards: what the debugger and the line coverage of a host program read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/runtime/block_record.h"
#include "host/runtime/host_api.h"
#include "host/runtime/mx.h"
#include "host/runtime/sfrt.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

// ---------------------------------------------------------------------------
// Array-bounds failures, reported by the runtime's bounds check to the
// debugger before the simulation stops.
void debugger_notify_bounds_error(uint32_t machine, uint32_t chart, uint32_t instance,
                                  int32_t index, int32_t lower, int32_t upper, int32_t dimension);
// Every error raised through sfrt_raise_error, reported to the debugger's
// observer as an "error_raised" event (text = the error text, chart and
// instance = those of the step running) before it jumps.
void debugger_notify_error(const char* text);

// ---------------------------------------------------------------------------
// The debugger: registrations and events

struct DataRecord {
  int number = 0, scope = 0, input = 0, output = 0;
  std::string name;
  int type = 0;
  std::vector<int> dims;
  SfrtReadMarshaller read = nullptr;
  SfrtWriteMarshaller write = nullptr;
  void* value = nullptr;
};
struct InstanceRecord {
  uint32_t machine = 0, chart = 0, instance = 0;
  int chart_file_number = 0;
  std::string path;
  SimBlock* block = nullptr;
  std::map<int, DataRecord> data;
  std::string script_function;  // "eML_blk_kernel"
  int script_end_position = 0;
};
struct ChartRecord {
  uint32_t machine = 0, chart = 0;
  int chart_file_number = 0;
  int data_count = 0;
  std::map<int, DataRecord> data;  // props set once per chart
  bool described = false;          // the once-per-chart calls were made
};
struct MachineRecord {
  uint32_t number = 0;
  std::string name, target;
  int charts = 0;
  bool terminated = false;
};

struct ScopeVariable {
  std::string name;
  int index = 0;
  double* address = nullptr;
  SfrtReadMarshaller read = nullptr;
  SfrtWriteMarshaller write = nullptr;  // null: read-only
};

// One event the runtime forwards; `kind` names the sfrt operation without its
// prefix ("debug_chart_call", "data_range_check", "symbol_scope_push",
// "symbol_scope_add", "symbol_scope_add_readonly", "coverage_eml_fcn",
// "debug_line_hook", "symbol_scope_pop", "check_state_inconsistency",
// "array_bounds_error", and the registration operations).
struct DebugEvent {
  std::string kind;
  uint32_t machine = 0, chart = 0, instance = 0;
  std::vector<double> args;  // the remaining numeric arguments, in order
  std::string text;          // a name argument, when the operation has one
};

class DebugObserver {
 public:
  virtual ~DebugObserver() = default;
  virtual void on_event(const DebugEvent& event) = 0;
};

namespace debugger {
void set_observer(DebugObserver* observer);  // null: hooks cost a branch
DebugObserver* observer();
const std::vector<MachineRecord>& machines();
const std::map<uint32_t, ChartRecord>& charts();
const std::vector<InstanceRecord>& instances();
const InstanceRecord* find_instance(uint32_t chart, uint32_t instance);
// The innermost symbol scope (empty outside a block body).
const std::vector<ScopeVariable>& scope();
uint32_t scope_chart();
uint32_t scope_instance();
// Reads a scope variable through its read marshaller (null when absent).
mxArray* read_variable(const std::string& name);
// Writes through the write marshaller under a trap of its own; gives false
// with a message when the variable is absent, read-only, or the import refuses.
// The value is taken over either way; the runtime's trap and error text are
// as they were before the call.
bool write_variable(const std::string& name, mxArray* value, std::string* error);
// Line coverage: how often each line hook fired, per chart file number. The
// counts as they stand at the call; the map is valid until the next call of
// line_counts() or clear().
const std::map<int, std::map<int, long>>& line_counts();
void clear();  // forget every registration and count
}  // namespace debugger

}  // namespace host
VARNHOLT_HOST_API_END
