// MEX services: calls into MATLAB, MATLAB errors, the library lock, persistence.
#pragma once

#include "host/runtime/host_api.h"

#include "host/runtime/mx.h"

VARNHOLT_HOST_API_BEGIN
extern "C" {

// Calls the host-provided MATLAB function `name`. On success gives 0 and the
// results are in plhs (they belong to the caller). A failing MATLAB function
// raises a MATLAB error: control does not come back, it unwinds to the host's
// call of mexFunction.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

// Raises a MATLAB error; does not return. mexErrMsgTxt takes its text as it
// is; mexErrMsgIdAndTxt formats, printf-style, as the platform's does: a
// message of someone else's must go in as an argument ("%s", text), never as
// the format (-Wformat-security refuses that at compile time).
[[noreturn]] void mexErrMsgTxt(const char* text);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void mexLock(void);
void mexUnlock(void);
int mexIsLocked(void);  // non-zero while locked

// An array or allocation made persistent survives the MEX call that created it;
// otherwise the host counts it as a leak of that call.
void mexMakeArrayPersistent(mxArray* a);
void mexMakeMemoryPersistent(void* p);

// Prints to standard output, printf-style; gives the number of characters printed.
int mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // extern "C"
VARNHOLT_HOST_API_END
