// The out-of-line side of chart 2's run-time checks: the runtime's index
// checks for a refused index, the loop-overflow error, and raising a MATLAB
// error through "message" and "error".
//
// Nothing here holds an object with a destructor: every call below can jump
// to the runtime's trap.
#include "model/linalg/run_time_checks.h"

#include <cstring>

#include "host/runtime/sfrt.h"

namespace {

constexpr const char* kIntForloopOverflow = "Coder:toolbox:int_forloop_overflow";
constexpr const char* kIndexIntClass = "coder.internal.indexInt";
// Only reached when a runtime lets an index outside the array through.
constexpr const char* kIndexOutsideArray = "Index %d exceeds the array extent 1..%d.";
// Only reached when the host's "message" gave no value or "error" came back.
constexpr const char* kErrorNotRaised = "%s";

// A 1×N character array of the text (no terminator), kept in `slot`.
void create_chars(mxArray** slot, const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  sfrt_mex_assign(slot, sfrt_mex_create("y", text, kSfrtChars, 0, 1, 0, 2, 1, length), 0);
}

}  // namespace

int32_t checked_index_rejected(const CheckSite& site, int32_t index, int32_t extent,
                               int32_t dimension) {
  int32_t checked_index =
      sfrt_integer_check(site.machine, site.chart, site.instance, "", static_cast<double>(index));
  checked_index = sfrt_array_bounds_check(site.machine, site.chart, site.instance, "",
                                          checked_index, 1, extent, dimension, 0);
  if (checked_index < 1 || checked_index > extent) {
    sfrt_raise_error(kIndexOutsideArray, checked_index, extent);
  }
  return checked_index;
}

void raise_loop_overflow(const CheckSite& site) {
  eml_error(site, kIntForloopOverflow, kIndexIntClass);
}

void eml_error(const CheckSite& site, const char* identifier) {
  eml_error(site, identifier, nullptr);
}

void eml_error(const CheckSite&, const char* identifier, const char* argument) {
  mxArray* identifier_slot = nullptr;
  mxArray* argument_slot = nullptr;
  mxArray* message = nullptr;
  create_chars(&identifier_slot, identifier);
  // sfrt_mex_call destroys its argument arrays after the call: the slots are
  // not used again.
  if (argument == nullptr) {
    sfrt_mex_call("message", 1, &message, 1, kSfrtArgArray, identifier_slot);
  } else {
    create_chars(&argument_slot, argument);
    sfrt_mex_call("message", 1, &message, 2, kSfrtArgArray, identifier_slot, kSfrtArgArray,
                  argument_slot);
  }
  if (message != nullptr) {
    sfrt_mex_call("error", 0, nullptr, 1, kSfrtArgArray, message);
  }
  // "error" raises and does not come back. Should the host's functions fail
  // to raise, the step still stops, with the identifier as its message.
  sfrt_raise_error(kErrorNotRaised, identifier);
}
