// The MATLAB functions the host provides by default, each a host::MatlabFunction.
#pragma once

#include "host/runtime/mx.h"

namespace host {

void sfprivate_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void sf_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void message_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void error_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

}  // namespace host
