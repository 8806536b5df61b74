// The MATLAB functions the host provides by default, each a host::MatlabFunction.
#pragma once

#include "host/runtime/host_api.h"

#include "host/runtime/mx.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

void sfprivate_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void sf_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void message_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
void error_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

}  // namespace host
VARNHOLT_HOST_API_END
