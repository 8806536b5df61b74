// The model's optimization-info array: its load through MATLAB and its release.
#include "model/shared/optimization_info.h"

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "model/shared/machine_globals.h"

namespace {

// The first call asks MATLAB for the array and keeps it in a file-level pointer; later calls
// return that same pointer. The release function destroys the array and clears the pointer, so a
// call after it loads the array anew.
constexpr char kPreloadFailed[] =
    "Stateflow Internal Error: \nError calling preload_infomatman_for_rtw_optimization_info.\n";

mxArray* cached_optimization_info = nullptr;

}  // namespace

mxArray* Varnholt_optimization_info() {
  if (cached_optimization_info != nullptr) return cached_optimization_info;
  mxArray* args[4] = {mxCreateString("Private"),
                      mxCreateString("preload_infomatman_for_rtw_optimization_info"),
                      mxCreateString(kMachineName), mxCreateString(kMachineName)};
  mxArray* result = nullptr;
  const int failed = sfrt_call_matlab(1, &result, 4, args, "sf");
  for (mxArray* arg : args) mxDestroyArray(arg);
  if (failed || result == nullptr) {
    mxDestroyArray(result);
    sfrt_raise_error(kPreloadFailed);
  }
  // An array not made persistent is freed when the current MEX call ends, which would leave the
  // cached pointer dangling.
  mexMakeArrayPersistent(result);
  cached_optimization_info = result;
  return result;
}

void Varnholt_release_optimization_info() {
  if (cached_optimization_info == nullptr) return;
  mxDestroyArray(cached_optimization_info);
  cached_optimization_info = nullptr;
}
