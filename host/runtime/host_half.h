// What the runtime asks of the platform's MATLAB half beyond the MEX API:
// running a MEX call of the host's, a MATLAB call whose failure comes back as
// a value, and the arrays that carry a block record through mexFunction. The
// half that owns MEX calls answers these: our stand-in (host/standin/), or the
// Octave build's glue over liboctinterp (octave/).
#pragma once

#include <functional>
#include <string>

#include "host/runtime/mx.h"

struct SimBlock;

namespace host {
struct MexOutcome;
}

namespace host::half {

// Runs `invoke` as one MEX call: arrays it makes are the call's temporaries,
// and a MATLAB error it raises ends it and is reported in the outcome. On
// success what results[0 … n) hold is the caller's; on failure it is destroyed
// and the slots emptied.
MexOutcome run_mex_call(const std::function<void()>& invoke, mxArray* results[], int n);

// mexCallMATLAB that never raises: false when the function failed, with the
// MATLAB error's identifier (empty when it had none) and message apart.
bool call_matlab_trapped(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name,
                         std::string* identifier, std::string* message);

// The array that carries `block` in the second result slot of a run-time call
// (ssBlockFromArray gives the block back), and the real double m×n arrays a
// block record lends as its method arguments. Both are the host's own: no
// MEX call's temporaries, freed only through release_host_array.
mxArray* new_block_array(SimBlock* block);
mxArray* new_host_double_array(mwSize m, mwSize n);
void release_host_array(mxArray* a);

}  // namespace host::half
