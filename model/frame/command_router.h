// The command router: command calls of the MATLAB tools (result count zero or
// more, a command text as first argument) and their handlers. Each handler
// gives 1 when it answered and 0 when the call was not its own.
#pragma once

#include "host/runtime/mx.h"

// Gives 1, or raises "Unsuccessful command." when no handler answered.
unsigned command_router(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

unsigned handle_check_sum_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
unsigned handle_unlock_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
unsigned handle_autoinheritance_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
unsigned handle_resolved_functions_command(int nlhs, mxArray* plhs[], int nrhs,
                                           const mxArray* prhs[]);
