// The stand-in's own plumbing shared by its files: the MATLAB error's jump and
// the bookkeeping of MEX calls in progress. Neither the model library, the
// runtime nor host programs include this header.
#pragma once

#include <string>

#include "host/runtime/mx.h"

namespace host::internal {

// A MATLAB error on its way to the host's call of mexFunction (or to the
// runtime's trapped MATLAB call). It passes every runtime trap. It is thrown
// through the model library's frames, so its type information is the one
// exported from the host library.
struct __attribute__((visibility("default"))) MatlabError {
  std::string identifier;  // empty when the error carries none
  std::string text;
};

[[noreturn]] void throw_matlab_error(const char* identifier, const char* text);

// --- MEX calls in progress (session.cpp) ---
int mex_call_depth();

// --- temporaries (mx_array.cpp) ---
// Arrays created while a MEX call is in progress are tracked until destroyed,
// made persistent, attached into another array or handed back to the host.
void release_temporary(mxArray* a);  // the host took it over (a result)
long take_leaked_temporaries();      // counts the tracked ones and forgets them

// --- MATLAB functions (matlab_registry.cpp) ---
// One MATLAB call after the slot handling of mexCallMATLAB: counts it for the
// fault injection, applies an armed fault, then an override, then the
// registered function. Raises MatlabError on failure.
void run_matlab_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
// Functions back to the defaults; overrides, optimization answers and faults cleared.
void reset_registry();

}  // namespace host::internal
