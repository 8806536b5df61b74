// Helpers shared by the MATLAB functions the host provides: owning array
// handles, reading text and number arguments, handing results back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

namespace host::functions {

struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
// An array the function still owns: destroyed when the function raises.
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// The characters of a char array, embedded zeros included; nothing when the
// array is not char.
std::optional<std::string> text_value(const mxArray* a);

// Argument `i` as text; a MATLAB error under `identifier` naming `what` when it
// is missing or not text.
std::string text_argument(int nrhs, mxArray* prhs[], int i, const char* function, const char* what);

// Argument `i` as a real numeric scalar; a MATLAB error otherwise.
double number_argument(int nrhs, mxArray* prhs[], int i, const char* function, const char* what);

// Hands `value` to result slot `i` when the caller asked for that many results
// (a call always has one slot); otherwise it is destroyed.
void give_result(int nlhs, mxArray* plhs[], int i, ArrayPtr value);

// The shortest text that reads back as the same double.
std::string number_text(double value);

// The MATLAB error of a function called with arguments it cannot take.
[[noreturn]] void refuse_arguments(const char* function, const std::string& what);

}  // namespace host::functions
