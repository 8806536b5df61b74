// The MEX entry of one of the MATLAB functions the library calls by name
// (sfprivate, sf, message): the stand-in's function body, built once per
// function with VARNHOLT_OCTAVE_FUNCTION naming it.
#include "host/standin/default_functions.h"

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[],
                                                                   int nrhs,
                                                                   const mxArray* prhs[]) {
  host::VARNHOLT_OCTAVE_FUNCTION(nlhs, plhs, nrhs, const_cast<mxArray**>(prhs));
}
