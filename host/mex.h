// MEX services: calls into MATLAB, MATLAB errors, the library lock, persistence.
#pragma once

#include "host/mx.h"

extern "C" {

// Calls the host-provided MATLAB function `name`. On success gives 0 and the
// results are in plhs (they belong to the caller). A failing MATLAB function
// raises a MATLAB error: control does not come back, it unwinds to the host's
// call of mexFunction.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

// Raises a MATLAB error with this text; does not return.
[[noreturn]] void mexErrMsgTxt(const char* text);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* text);

void mexLock(void);
void mexUnlock(void);
bool mexIsLocked(void);

// An array or allocation made persistent survives the MEX call that created it;
// otherwise the host counts it as a leak of that call.
void mexMakeArrayPersistent(mxArray* a);
void mexMakeMemoryPersistent(void* p);

void mexPrintf(const char* format, ...);

}  // extern "C"
