// The entry hook that runs on every host run-time call of mexFunction.
#include "model/frame/entry_hook.h"

#include "model/frame/callback_bridge.h"
#include "model/shared/number_conversion.h"

bool read_host_method_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                           HostMethodCall* call) {
  // The method code sits in prhs[3], so three arguments are still too few; on any false return the
  // caller's call is left unwritten.
  if (nlhs >= 0 || plhs == nullptr || nrhs < 4 || prhs == nullptr || prhs[3] == nullptr) {
    return false;
  }
  SimBlock* block = ssBlockFromArray(plhs[1]);
  if (block == nullptr) return false;
  call->block = block;
  call->code = truncated_int(mxGetScalar(prhs[3]));
  return true;
}

void entry_hook(const HostMethodCall& call) {
  // Other slot-driven methods rely on what an earlier 111 call stored.
  if (call.code == kMethodSetWorkWidths) install_bridge_callbacks(call.block);
}
