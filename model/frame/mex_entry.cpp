// The host glue compiled into the library: the body of mexFunction, the one
// export, which hands command calls to the router and host run-time calls to
// the callback installed for their method.
#include <cstdio>

#include "host/runtime/mex.h"
#include "model/frame/callback_bridge.h"
#include "model/frame/command_router.h"
#include "model/frame/entry_hook.h"
#include "model/frame/host_method_names.h"

namespace {

constexpr char kMalformedHostCall[] =
    "A host run-time call needs the block in its second result slot and the method code as "
    "its fourth argument.";
constexpr char kSetSimStateWithoutValue[] =
    "mdlSetSimState needs the simulation state as its fifth argument.";

// The glue's own answer to a method whose slot is empty. The block's error
// status must outlive the callback, so the text has static storage, like the
// runtime's own status text.
void refuse_unexpected_call(SimBlock* block, int code) {
  static char message[64];
  const char* name = host_method_name(code);
  if (name != nullptr) {
    std::snprintf(message, sizeof message, "Unexpected call to %s", name);
  } else {
    std::snprintf(message, sizeof message, "Unexpected call to method %d", code);
  }
  ssSetErrorStatus(block, message);
}

bool saves_own_sim_state(SimBlock* block) {
  return (ssGetFlags(block) & kSimFlagSavesOwnSimState) != 0;
}

void run_host_method(const HostMethodCall& call, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  SimBlock* block = call.block;
  if (call.code == kMethodGetSimState && saves_own_sim_state(block)) {
    plhs[0] = bridge_get_sim_state(block);
    return;
  }
  if (call.code == kMethodSetSimState && saves_own_sim_state(block)) {
    if (nrhs < 5) mexErrMsgTxt(kSetSimStateWithoutValue);
    bridge_set_sim_state(block, prhs[4]);
    return;
  }
  void (*slot)() = ssGetMethod(block, call.code);
  if (slot == nullptr) {
    refuse_unexpected_call(block, call.code);
    return;
  }
  if (call.code == kMethodOutputs) {
    reinterpret_cast<SimOutputsMethod>(slot)(block, 0);
  } else {
    reinterpret_cast<SimBlockMethod>(slot)(block);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[],
                                                                   int nrhs,
                                                                   const mxArray* prhs[]) {
  if (nlhs >= 0) {
    command_router(nlhs, plhs, nrhs, prhs);
    return;
  }
  HostMethodCall call;
  if (!read_host_method_call(nlhs, plhs, nrhs, prhs, &call)) mexErrMsgTxt(kMalformedHostCall);
  entry_hook(call);
  run_host_method(call, plhs, nrhs, prhs);
}
