// The runtime's error state: the error text, the current trap, raising to the
// trap, the protected call, and the trapped MATLAB calls.
//
// The jump is a C++ exception (TrapJump) thrown by sfrt_raise_error and caught
// only by sfrt_protected_call; this file is the one place that knows it.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <string>

#include "host/runtime/debugger.h"
#include "host/runtime/host_half.h"
#include "host/runtime/mex.h"
#include "host/runtime/runtime_internal.h"
#include "host/runtime/sfrt.h"

namespace {

SfrtTrap* g_trap = nullptr;
char g_error_text[kSfrtErrorTextSize] = "";
// Error statuses set by sfrt_set_error_status_formatted; the block copies it.
char g_status_text[kSfrtErrorTextSize] = "";
// The last MATLAB error a trapped MATLAB call caught, its two parts apart.
char g_matlab_identifier[kSfrtErrorTextSize] = "";
char g_matlab_message[kSfrtErrorTextSize] = "";

constexpr int kMaxMexCallArguments = 64;
constexpr const char* kBadArgumentTag = "Unsupported argument tag %d in a call of '%s'.";
constexpr const char* kTooManyArguments = "Too many arguments (%d) in a call of '%s'.";

// Copies `text` into the error text, cut to its size.
void keep_text(const char* text) {
  std::snprintf(g_error_text, sizeof g_error_text, "%s", text == nullptr ? "" : text);
}

[[noreturn]] void raise_error_text() {
  if (g_trap != nullptr) throw host::internal::TrapJump{g_trap};
  mexErrMsgTxt(g_error_text);
}

}  // namespace

namespace host::internal {
void set_current_trap(SfrtTrap* trap) { g_trap = trap; }
}  // namespace host::internal

extern "C" {

SfrtTrap* sfrt_current_trap(void) { return g_trap; }
void sfrt_install_trap(SfrtTrap* trap) { g_trap = trap; }
void sfrt_clear_error_text(void) { g_error_text[0] = '\0'; }
const char* sfrt_error_text(void) { return g_error_text; }

void sfrt_reset_error_state(void) {
  g_error_text[0] = '\0';
  g_matlab_identifier[0] = '\0';
  g_matlab_message[0] = '\0';
  g_trap = nullptr;
}

int sfrt_protected_call(SfrtTrap* trap, SfrtProtectedBody body, void* context) {
  if (body == nullptr) return 0;
  trap->previous = g_trap;
  g_trap = trap;
  const std::size_t scopes_at_start = host::internal::symbol_scope_depth();
  try {
    body(context);
  } catch (const host::internal::TrapJump& jump) {
    g_trap = trap->previous;
    if (jump.trap != trap) throw;  // an outer trap's raise
    host::internal::unwind_symbol_scopes(scopes_at_start);
    return 1;
  } catch (...) {
    g_trap = trap->previous;  // a MATLAB error on its way to the host
    throw;
  }
  g_trap = trap->previous;
  return 0;
}

void sfrt_raise_error(const char* format, ...) {
  // Formatted apart first: the arguments may include the error text itself.
  char text[kSfrtErrorTextSize];
  va_list args;
  va_start(args, format);
  if (format != nullptr) {
    std::vsnprintf(text, sizeof text, format, args);
  } else {
    text[0] = '\0';
  }
  va_end(args);
  std::memcpy(g_error_text, text, sizeof text);
  // The debugger may stop here, where the raising block still stands.
  host::debugger_notify_error(g_error_text);
  raise_error_text();
}

void sfrt_set_error_status_formatted(SimBlock* b, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (format != nullptr) {
    std::vsnprintf(g_status_text, sizeof g_status_text, format, args);
  } else {
    g_status_text[0] = '\0';
  }
  va_end(args);
  ssSetErrorStatus(b, g_status_text);
}

const char* sfrt_matlab_error_identifier(void) { return g_matlab_identifier; }
const char* sfrt_matlab_error_message(void) { return g_matlab_message; }

int sfrt_call_matlab(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  std::string identifier, message;
  if (host::half::call_matlab_trapped(nlhs, plhs, nrhs, prhs, name, &identifier, &message)) {
    return 0;
  }
  std::snprintf(g_matlab_identifier, sizeof g_matlab_identifier, "%s", identifier.c_str());
  std::snprintf(g_matlab_message, sizeof g_matlab_message, "%s", message.c_str());
  if (identifier.empty()) {
    keep_text(message.c_str());
  } else {
    std::snprintf(g_error_text, sizeof g_error_text, "%s: %s", identifier.c_str(), message.c_str());
  }
  return 1;
}

void sfrt_mex_call(const char* name, int nlhs, mxArray** plhs, int nrhs, ...) {
  mxArray* args[kMaxMexCallArguments];
  int count = 0;
  int bad_tag = kSfrtArgArray;
  va_list list;
  va_start(list, nrhs);
  for (int i = 0; i < nrhs && i < kMaxMexCallArguments; ++i) {
    int tag = va_arg(list, int);
    if (tag != kSfrtArgArray) {  // the value's type is unknown: stop reading
      bad_tag = tag;
      break;
    }
    args[count++] = va_arg(list, mxArray*);
  }
  va_end(list);
  if (bad_tag != kSfrtArgArray || nrhs > kMaxMexCallArguments) {
    for (int i = 0; i < count; ++i) mxDestroyArray(args[i]);
    if (bad_tag != kSfrtArgArray) sfrt_raise_error(kBadArgumentTag, bad_tag, name);
    sfrt_raise_error(kTooManyArguments, nrhs, name);
  }
  int failed = sfrt_call_matlab(nlhs, plhs, count, args, name);
  for (int i = 0; i < count; ++i) mxDestroyArray(args[i]);
  if (failed != 0) sfrt_raise_error("%s", g_error_text);
}

}  // extern "C"
