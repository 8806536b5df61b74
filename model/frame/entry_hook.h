// What happens on every entry before a call reaches a callback or a command
// handler: the entry hook, and reading a host run-time call.
#pragma once

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

// A host run-time call: negative result count, the block in the second result
// slot, the method code (truncated) in the fourth argument.
struct HostMethodCall {
  SimBlock* block;
  int code;
};
// False when the call does not carry a block and a method code.
bool read_host_method_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                           HostMethodCall* call);

// Runs before the host's method: on set work widths (method 111) it installs
// the bridge callbacks in the block, so that the method finds them.
void entry_hook(const HostMethodCall& call);
