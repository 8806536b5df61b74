// The chart runtime: error text and traps, trapped MATLAB calls, MATLAB-value
// helpers, index checks, and the debugger and coverage registries.
#pragma once

#include "host/runtime/host_api.h"

#include <cstdint>
#include <type_traits>

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

struct ChartInstance;  // the model library's per-block record; opaque here

// Debugger value marshallers: read gives a new array holding a copy of the
// value; write imports the array (consuming it) into the value.
typedef mxArray* (*SfrtReadMarshaller)(ChartInstance* instance, const double* value);
typedef void (*SfrtWriteMarshaller)(ChartInstance* instance, mxArray* array, const char* name,
                                    double* value);

// The start of a block's user data as the runtime reads it to find the
// instance it hands to marshallers (the chart method table begins this way).
// One row of a block body's variable table, registered with the others in one
// step by sfrt_symbol_scope_add_table: the variable's index in the scope's
// name table, whether the debugger may write it, and its marshallers (write
// is ignored for a read-only variable).
struct SfrtScopeVariable {
  int index;
  int writable;
  SfrtReadMarshaller read;
  SfrtWriteMarshaller write;
};

struct SfrtUserDataView {
  uint32_t run_every_call;
  ChartInstance* instance;
};

// One error trap. Traps form a chain: the protected call that installs a
// trap records in it the trap it replaced, and puts that one back itself.
struct SfrtTrap {
  SfrtTrap* previous = nullptr;  // the trap this one replaced while it is installed
};

// The body of a protected call, with the caller's context.
typedef void (*SfrtProtectedBody)(void* context);

constexpr int kSfrtErrorTextSize = 4096;

// sfrt_mex_create / sfrt_mex_import type codes.
enum SfrtTypeCode : int {
  kSfrtDouble = 0,
  kSfrtSingle = 1,
  kSfrtInt8 = 2,
  kSfrtUint8 = 3,
  kSfrtInt16 = 4,
  kSfrtUint16 = 5,
  kSfrtInt32 = 6,
  kSfrtUint32 = 7,
  kSfrtBoolean = 8,
  kSfrtChars = 10,    // characters without terminator, length from the dimensions
  kSfrtCString = 15,  // zero-terminated text
};

constexpr int kSfrtArgArray = 14;  // sfrt_mex_call argument tag: a MATLAB array

VARNHOLT_HOST_API_BEGIN
extern "C" {

// ---------------- error text and traps ----------------
SfrtTrap* sfrt_current_trap(void);
void sfrt_install_trap(SfrtTrap* trap);  // null removes every trap
void sfrt_clear_error_text(void);
const char* sfrt_error_text(void);
void sfrt_reset_error_state(void);  // empty text, no current trap
// Installs `trap` in place of the current trap (which it remembers), runs
// body(context) with it as the jump target, and puts the replaced trap back
// on every path out: the body returned, an error raised through
// sfrt_raise_error came back to this trap, or a jump to an outer trap or a
// MATLAB error passed through. Gives 1 when an error came back to this trap,
// 0 when the body returned (also for a null body).
int sfrt_protected_call(SfrtTrap* trap, SfrtProtectedBody body, void* context);
// Formats into the error text (4096 characters, cut) and jumps to the innermost
// trap; with none, raises the text as a MATLAB error. Does not return. Both
// are printf-style: a text of someone else's goes in as the argument of "%s".
[[noreturn]] void sfrt_raise_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sfrt_set_error_status_formatted(SimBlock* b, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// ---------------- MATLAB calls ----------------
// Trapped MATLAB call: gives 0 on success, non-zero when the MATLAB function
// failed; the error text then holds MATLAB's message ("identifier: text" when
// the error carries an identifier). Never raises.
int sfrt_call_matlab(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
// The MATLAB error the last failed sfrt_call_matlab caught, its identifier
// (empty when it had none) and its text apart, each cut to the error text's size.
const char* sfrt_matlab_error_identifier(void);
const char* sfrt_matlab_error_message(void);
// Calls `name` with nrhs (tag, value) argument pairs (tag kSfrtArgArray: an
// mxArray*, which is destroyed after the call). On failure raises the kept
// error text through sfrt_raise_error.
void sfrt_mex_call(const char* name, int nlhs, mxArray** plhs, int nrhs, ...);

// ---------------- MATLAB-value helpers ----------------
// Creates an array named `name` (used in messages) from `data`. Trailing
// arguments: ndims ints (the dimensions). The generated code's two shape
// flags: is_array is 1 for an array, 0 for a scalar; shape_reserved is 0 and
// not read.
mxArray* sfrt_mex_create(const char* name, const void* data, int type, int complexity, int is_array,
                         int shape_reserved, int ndims, ...);
// The slot takes the array over; an array it held before is destroyed.
void sfrt_mex_assign(mxArray** slot, mxArray* array, int persistent);
// A counted reference to the array (destroy it with sfrt_mex_destroy).
mxArray* sfrt_mex_reference(const mxArray* array);
// Checks that `array` is real, of exactly the class of `type` and holds the
// number of elements the shape gives, then copies its data into `dest`.
// Otherwise raises an error naming `identifier`. Does not take the array over.
void sfrt_mex_import(const char* identifier, const mxArray* array, void* dest, int flag, int type,
                     int complexity, int is_array, int shape_reserved, int ndims, ...);
void sfrt_mex_destroy(mxArray** slot);  // destroys and empties the slot
// Decodes `n_texts` encoded texts (through MATLAB "sf" "mxDecode") into a 1×n
// struct array.
mxArray* sfrt_mex_decode_struct_array(const char* const* texts, int n_texts, int n_elements,
                                      int per_text);
mxArray* sfrt_mex_create_struct_array(const char* name, int m, int n);  // m×n, no fields
// Stores `value` (consumed) in field `field` of element `index`; adds the field
// when it is missing.
void sfrt_mex_add_field(mxArray* s, mxArray* value, const char* field, const char* name, int index);
mxArray* sfrt_mex_name_capture_post_process(mxArray* array);

// ---------------- index checks ----------------
int32_t sfrt_integer_check(uint32_t machine, uint32_t chart, uint32_t instance, const char* name,
                           double value);
int32_t sfrt_array_bounds_check(uint32_t machine, uint32_t chart, uint32_t instance,
                                const char* name, int32_t index, int32_t lower, int32_t upper,
                                int32_t dimension, int flag);

// ---------------- debugger command handler ----------------
unsigned sfrt_debug_api_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// ---------------- debugger registration ----------------
uint32_t sfrt_debug_register_machine(const char* name, const char* target, int flag, int charts,
                                     int c1, int c2, int c3);
void sfrt_debug_set_machine_event_bounds(uint32_t machine, int lo, int hi);
void sfrt_debug_set_machine_data_offset(uint32_t machine, int offset);
void sfrt_debug_terminate_machine(uint32_t machine);
// Stores the chart and instance numbers; gives 0 when the chart is new.
int sfrt_debug_register_chart(uint32_t machine, int chart_file_number, int a, int b, int data_count,
                              int e, int f, int g, int h, int i, uint32_t* chart_number,
                              uint32_t* instance_number, const char* path, SimBlock* block);
void sfrt_debug_reset_instance_state(uint32_t machine, uint32_t chart, uint32_t instance);
void sfrt_debug_set_chart_option(uint32_t machine, uint32_t chart, int option);
void sfrt_debug_set_chart_thresholds(uint32_t machine, uint32_t chart, int a, int b, int c);
void sfrt_debug_set_data_props(uint32_t machine, uint32_t chart, int data, int scope, int input,
                               int output, const char* name);
void sfrt_debug_set_state_info(uint32_t machine, uint32_t chart, int a, int b, int c);
void sfrt_debug_set_child_count(uint32_t machine, uint32_t chart, int n);
void sfrt_debug_set_chart_flag(uint32_t machine, uint32_t chart, int flag);
void sfrt_debug_set_instance_counts(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                    int b, int c, int d, int e);
void sfrt_debug_set_chart_tables(uint32_t machine, uint32_t chart, int a, int b, int c, int d,
                                 int e, int f, int g, int h, int i, int j, int k, int l, int m);
void sfrt_debug_set_data_compiled_props(uint32_t machine, uint32_t chart, uint32_t instance,
                                        int data, int type, int ndims, const int* dims, int fixpt,
                                        int is_signed, int word_length, double bias, double slope,
                                        int exponent, int complex, SfrtReadMarshaller read,
                                        SfrtWriteMarshaller write);
void sfrt_debug_set_data_value_pointer(uint32_t machine, uint32_t chart, uint32_t instance,
                                       int data, void* value, int flag);

// ---------------- coverage registration ----------------
void sfrt_coverage_init_chart(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                              int c, int d);
void sfrt_coverage_init_state(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                              int c, int d, int e, int f, int g, int h);
void sfrt_coverage_init_transition(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                   int b, int c, int d, int e, int f);
void sfrt_coverage_init_script(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b,
                               int c, int d, int e, int f, int g, int h, int i, int j, int k);
void sfrt_coverage_init_script_function(uint32_t machine, uint32_t chart, uint32_t instance, int a,
                                        int b, const char* name, int start, int c,
                                        int end_position);

// ---------------- step hooks ----------------
// The values the runtime does not interpret are named reserved: the observer
// is given them as they came. The library passes object_type and
// object_subtype 1, 1 (the object is a chart) and the reserved values 0, 0, 1.
void sfrt_debug_chart_call(uint32_t machine, uint32_t chart, uint32_t instance, int object_type,
                           int object_subtype, int tag, int object, int event, int reserved1,
                           int reserved2, double time, int reserved3);
double sfrt_data_range_check(uint32_t machine, uint32_t chart, uint32_t instance, int data,
                             double value);
void sfrt_check_state_inconsistency(uint32_t machine, uint32_t chart, uint32_t instance);
void sfrt_symbol_scope_push(int a, int name_count, int variable_count, const char* const* names,
                            uint32_t* scratch);
void sfrt_symbol_scope_add(double* address, int index, SfrtReadMarshaller read,
                           SfrtWriteMarshaller write);
void sfrt_symbol_scope_add_readonly(double* address, int index, SfrtReadMarshaller read);
// The same as sfrt_symbol_scope_add (or _add_readonly for a read-only row) for
// rows 0 … count−1 in turn, variable k at addresses[k]: an observer hears one
// add per row. With none, the rows go into the scope in one step.
void sfrt_symbol_scope_add_table(double* const* addresses, const SfrtScopeVariable* variables,
                                 int count);
void sfrt_symbol_scope_pop(void);
void sfrt_coverage_eml_fcn(uint32_t machine, uint32_t chart, uint32_t instance, int a, int b, int c,
                           int d, int e);
// The library passes 0 for both reserved values.
void sfrt_debug_line_hook(uint32_t machine, uint32_t chart, uint32_t instance, int reserved1,
                          int event, int line, double time, int reserved2);

}  // extern "C"
VARNHOLT_HOST_API_END

// The protected call with a body that takes its own type of context (the
// body's parameter decides the type).
template <typename Context>
int sfrt_protected_call(SfrtTrap* trap, void (*body)(Context*),
                        std::type_identity_t<Context>* context) {
  struct Call {
    void (*body)(Context*);
    Context* context;
  } call{body, context};
  if (body == nullptr) return 0;
  return sfrt_protected_call(
      trap, [](void* c) { static_cast<Call*>(c)->body(static_cast<Call*>(c)->context); }, &call);
}
