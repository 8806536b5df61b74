// What tests (and the fuzz targets) do to the stand-in beyond what a host
// program does: answers of MATLAB functions overridden, faults injected into
// MATLAB calls, the arrays and locks counted, the host put back as it started.
#pragma once

#include <memory>
#include <string>

#include "host/runtime/host_api.h"
#include "host/runtime/mx.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

// What a test makes a MATLAB function do instead of its normal answer.
struct Override {
  enum Kind { kFail, kNothing, kValue } kind = kFail;
  std::string message = "injected failure";
  std::shared_ptr<mxArray> value;  // duplicated into the first result for kValue
};
// Matches calls of `name` whose first argument is the text `subcommand` ("" =
// any call; for "sf" "Private" calls the second argument is the sub-command).
void set_override(const std::string& name, const std::string& subcommand, Override o);
void clear_overrides();
// Answers the host's "sf" "Private" "rtw_optimization_info" query per property.
void set_optimization_answer(const std::string& property, std::shared_ptr<mxArray> value);
std::shared_ptr<mxArray> optimization_answer(const std::string& property);  // null when unset
void clear_optimization_answers();
// How many times "sf" "RegisterMachineParentedDataDwork" was called in this process.
long machine_parented_data_registrations();

// A persistent array for overrides (kept alive and counted apart from leaks).
std::shared_ptr<mxArray> keep(mxArray* a);

// ---------------------------------------------------------------------------
// Fault injection over every MATLAB call (mexCallMATLAB and the runtime's
// trapped calls), numbered from 1 in the order they happen.

namespace faults {
enum Kind { kFail, kNothing, kWrongValue };
void arm(long n, Kind kind,
         bool persistent);  // fault the Nth call (and later ones when persistent)
void disarm();
long calls();  // calls seen since the last arm/disarm
bool fired();
// Empty function, only a place to set a breakpoint on the first fault.
void on_fault();
}  // namespace faults

// ---------------------------------------------------------------------------
// Counters

long live_arrays();        // every array alive, nested ones included (not the blocks' own arrays)
long persistent_arrays();  // of those, top-level arrays made persistent
int lock_count();
// Overrides, faults, optimization answers, functions back to the defaults, the
// runtime's error text and trap cleared; locks kept.
void reset_host_state();

}  // namespace host
VARNHOLT_HOST_API_END
