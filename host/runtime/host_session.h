// The host side of the stand-in: what a host program (tests, the simulator, the
// tools) uses to create blocks, provide MATLAB functions, call mexFunction the
// way the platform does, inject faults and watch the debugger.
//
// The model library never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/mex.h"
#include "host/runtime/mx.h"
#include "host/runtime/sfrt.h"
#include "host/runtime/simblock.h"

// ---------------------------------------------------------------------------
// The block record. Fields are public so that a host program can set up a
// block and inspect everything the library did to it.
struct SimBlock {
  // identity, known to the host's "sfprivate" look-ups
  std::string machine = "Varnholt";
  int chart = 1;
  std::string path = "Varnholt/Chart";
  double handle = 1.0;
  std::string specialization;  // answer of get_sfun_block_specialization ("" = chart's own)

  void* user_data = nullptr;
  mxArray* block_array = nullptr;  // the array carried in the second result slot
  // The host's arguments of its run-time calls: three empty arrays and the
  // method code, made with the record and reused by every call of it (the code
  // is rewritten in place). Like the block array, not counted by live_arrays().
  mxArray* method_arguments[4] = {nullptr, nullptr, nullptr, nullptr};
  bool method_arguments_in_use = false;  // a call of this block is under way

  int sim_mode = 0;
  int codegen_kind = 0;
  double sample_time = -1.0;
  bool major_time_step = true;
  double t = 0.0;
  double time_of_last_output = 0.0;

  uint32_t options = 0;
  uint32_t flags = kSimFlagSavesOwnSimState;
  uint32_t root_status_flags = 0;
  uint32_t checksum[4] = {0, 0, 0, 0};
  std::string error_status;  // empty: none
  bool has_error_status = false;

  std::map<int, void (*)()> methods;  // slot per method code

  bool has_host_request = true;
  bool has_extension = true;
  struct Request { int code; int value; bool had_pointer; int pointed_byte; };
  std::vector<Request> requests;  // every host request made, in order

  std::vector<std::vector<double>> inputs;   // input port signals
  std::vector<std::vector<double>> outputs;  // output port signals (port 0 included)
  std::vector<uint32_t> input_attributes;
  std::vector<int> input_expressionable;  // -1 unset, 0, 1
  std::vector<int> output_reusable;       // -1 unset, 0, 1

  std::vector<uint32_t> param_attributes;  // dialog parameters

  bool offers_num_dwork = true;
  struct DWork {
    int width = 0, type = -1;
    bool complex = false, ext_mode_upload = false, must_resolve = false;
    int bit_field_width = 0;
    char* name = nullptr;
  };
  std::vector<DWork> dwork;
  std::map<std::string, int> registered_types;  // names registered by the library
  std::map<int, int> data_type_sizes;            // sizes set for registered types
  std::vector<std::pair<std::string, std::string>> rtw_pairs;
};

namespace host {

// ---------------------------------------------------------------------------
// Blocks

struct BlockSpec {
  std::string machine = "Varnholt";
  int chart = 1;
  std::string path;        // default "Varnholt/Chart<N>"
  double handle = 0;       // default: a fresh number
  std::vector<int> input_widths;   // one port per entry; none by default
  std::vector<int> output_widths;  // port 0 included (width 1, no data item)
  double sample_time = -1.0;
};

// Creates a block record for the block_spec, with the ports it gives: the host
// knows no chart (the widths of a chart's block come from its facts, through
// sim::chart_block_spec).
// The block array carrying the record is the host's own: it is not counted by
// live_arrays() and is released with the record. The record's handle is
// registered until the record is destroyed.
std::unique_ptr<SimBlock, void (*)(SimBlock*)> make_block(const BlockSpec& block_spec);

// The live block record registered under `handle` (null when none).
SimBlock* find_block_by_handle(double handle);

// ---------------------------------------------------------------------------
// mexFunction, called the way the platform calls it

typedef void (*MexFunction)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct MexOutcome {
  bool ok = true;           // false: a MATLAB error ended the call
  std::string error;        // its text
  std::string identifier;   // its identifier, when it had one
  long leaked_temporaries = 0;  // arrays made during the call, still alive, not owned
};

// Command call: the results in plhs belong to the caller afterwards.
MexOutcome call_command(MexFunction fn, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]);
// Host run-time call of method `code` for the block (result count -1, the
// block in the second result slot, the method code as the fourth argument).
MexOutcome call_method(MexFunction fn, SimBlock* block, double code);
// Methods 144/145 with their values.
MexOutcome call_get_sim_state(MexFunction fn, SimBlock* block, mxArray** state_out);
MexOutcome call_set_sim_state(MexFunction fn, SimBlock* block, const mxArray* state);
// Runs `body` as if it were the body of a mexFunction call: arrays it creates
// are temporaries of the call, and a MATLAB error it raises ends it and is
// reported, with the runtime's trap restored. For testing code that raises.
MexOutcome call_in_mex_context(const std::function<void()>& body);

// ---------------------------------------------------------------------------
// The model library, loaded at run time

class ModelLibrary {
 public:
  ModelLibrary() = default;
  ~ModelLibrary();  // closes unless locked
  ModelLibrary(const ModelLibrary&) = delete;
  ModelLibrary& operator=(const ModelLibrary&) = delete;
  bool open(const std::string& path, std::string* error);
  // A locked library is kept loaded (gives false), as the platform keeps a
  // locked MEX file.
  bool close();
  MexFunction entry() const { return entry_; }
  // The model library beside the host library (where the build and
  // `cmake --install` put it); the environment's VARNHOLT_MODEL_LIBRARY overrides.
  static std::string default_path();
 private:
  void* handle_ = nullptr;
  MexFunction entry_ = nullptr;
};

// ---------------------------------------------------------------------------
// MATLAB errors raised from host code (inside a MATLAB function)

[[noreturn]] void raise_matlab_error(const std::string& identifier, const std::string& text);

// ---------------------------------------------------------------------------
// MATLAB functions provided by the host

typedef std::function<void(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[])> MatlabFunction;

// The registry installs the default functions on its first use.
void register_function(const std::string& name, MatlabFunction fn);
void unregister_function(const std::string& name);
void install_default_functions();  // "sfprivate", "sf", "message", "error"

// What a test makes a MATLAB function do instead of its normal answer.
struct Override {
  enum Kind { kFail, kNothing, kValue } kind = kFail;
  std::string message = "injected failure";
  std::shared_ptr<mxArray> value;  // duplicated into the first result for kValue
};
// Matches calls of `name` whose first argument is the text `subcommand` ("" =
// any call; for "sf" "Private" calls the second argument is the sub-command).
void set_override(const std::string& name, const std::string& subcommand, Override o);
void clear_overrides();
// Answers the host's "sf" "Private" "rtw_optimization_info" query per property.
void set_optimization_answer(const std::string& property, std::shared_ptr<mxArray> value);
std::shared_ptr<mxArray> optimization_answer(const std::string& property);  // null when unset
void clear_optimization_answers();
// How many times "sf" "RegisterMachineParentedDataDwork" was called in this process.
long machine_parented_data_registrations();

// A persistent array for overrides (kept alive and counted apart from leaks).
std::shared_ptr<mxArray> keep(mxArray* a);

// ---------------------------------------------------------------------------
// Fault injection over every MATLAB call (mexCallMATLAB and the runtime's
// trapped calls), numbered from 1 in the order they happen.

namespace faults {
enum Kind { kFail, kNothing, kWrongValue };
void arm(long n, Kind kind, bool persistent);  // fault the Nth call (and later ones when persistent)
void disarm();
long calls();  // calls seen since the last arm/disarm
bool fired();
// Empty function, only a place to set a breakpoint on the first fault.
void on_fault();
}  // namespace faults

// ---------------------------------------------------------------------------
// Counters

long live_arrays();         // every array alive, nested ones included (not the blocks' own arrays)
long persistent_arrays();   // of those, top-level arrays made persistent
int lock_count();
// Overrides, faults, optimization answers, functions back to the defaults, the
// runtime's error text and trap cleared; locks kept.
void reset_host_state();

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
