// Host-private plumbing shared by the host's own files: the two jump types and
// the bookkeeping of MEX calls in progress. Neither the model library nor host
// programs include this header.
#pragma once

#include <string>

#include "host/runtime/mx.h"
#include "host/runtime/sfrt.h"

namespace host::internal {

// A MATLAB error on its way to the host's call of mexFunction (or to the
// runtime's trapped MATLAB call). It passes every runtime trap. The types are
// thrown through the model library's frames, so their type information must be
// the one exported from the host library.
struct __attribute__((visibility("default"))) MatlabError {
  std::string identifier;  // empty when the error carries none
  std::string text;
};

// A raise through sfrt_raise_error on its way to the protected call that owns
// `trap`.
struct __attribute__((visibility("default"))) TrapJump {
  SfrtTrap* trap;
};

[[noreturn]] void throw_matlab_error(const char* identifier, const char* text);

// --- MEX calls in progress (session.cpp) ---
int mex_call_depth();

// --- temporaries (mx_array.cpp) ---
// Arrays created while a MEX call is in progress are tracked until destroyed,
// made persistent, attached into another array or handed back to the host.
void release_temporary(mxArray* a);  // the host took it over (a result)
long take_leaked_temporaries();      // counts the tracked ones and forgets them

// --- the runtime's trap (sfrt_errors.cpp), restored after a failed call ---
void set_current_trap(SfrtTrap* trap);

// --- the debugger's symbol scopes (debugger_scope_unwind.cpp) ---
// A raise abandons the block body between its scope push and pop; whoever
// catches the jump puts the scope stack back to the depth it had, so no frame
// is left pointing into the abandoned stack.
std::size_t symbol_scope_depth();
void unwind_symbol_scopes(std::size_t depth);

}  // namespace host::internal

namespace host::internal {

// --- MATLAB functions (matlab_registry.cpp) ---
// One MATLAB call after the slot handling of mexCallMATLAB: counts it for the
// fault injection, applies an armed fault, then an override, then the
// registered function. Raises MatlabError on failure.
void run_matlab_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
// Functions back to the defaults; overrides, optimization answers and faults cleared.
void reset_registry();

}  // namespace host::internal
