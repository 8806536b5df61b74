// MEX services: calls into MATLAB, MATLAB errors, the library lock, printing.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/runtime/host_half.h"
#include "host/runtime/host_session.h"
#include "host/standin/standin_internal.h"
#include "host/standin/test_hooks.h"

namespace {
int g_lock_count = 0;

void destroy_results(int slots, mxArray* plhs[]) {
  for (int i = 0; i < slots; ++i) {
    mxDestroyArray(plhs[i]);
    plhs[i] = nullptr;
  }
}

// The text of a printf-style format and its arguments, however long.
std::string formatted(const char* format, va_list args) {
  if (format == nullptr) return "";
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return "";
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}
}  // namespace

namespace host::internal {
void throw_matlab_error(const char* identifier, const char* text) {
  throw MatlabError{identifier == nullptr ? "" : identifier, text == nullptr ? "" : text};
}
}  // namespace host::internal

namespace host {
void raise_matlab_error(const std::string& identifier, const std::string& text) {
  internal::throw_matlab_error(identifier.c_str(), text.c_str());
}
int lock_count() { return g_lock_count; }
}  // namespace host

namespace host::half {
bool call_matlab_trapped(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name,
                         std::string* identifier, std::string* message) {
  try {
    mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
  } catch (const internal::MatlabError& e) {
    *identifier = e.identifier;
    *message = e.text;
    return false;
  }
  return true;
}
}  // namespace host::half

extern "C" {

// The result slots start empty. With nlhs 0 the function may still leave a
// value (MATLAB's "ans"); nobody can receive it, so it is destroyed. When the
// function fails, what it left in the slots is destroyed, so a failed call
// leaves every slot empty.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  mxArray* ans = nullptr;
  mxArray** slots = nlhs > 0 ? plhs : &ans;
  int count = nlhs > 0 ? nlhs : 1;
  for (int i = 0; i < count; ++i) slots[i] = nullptr;
  try {
    host::internal::run_matlab_function(nlhs, slots, nrhs, prhs, name);
  } catch (...) {  // a MATLAB error, or a runtime raise on its way to its trap
    destroy_results(count, slots);
    throw;
  }
  mxDestroyArray(ans);
  return 0;
}

void mexErrMsgTxt(const char* text) { host::internal::throw_matlab_error("", text); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  host::internal::throw_matlab_error(identifier, text.c_str());
}

void mexLock(void) { ++g_lock_count; }
void mexUnlock(void) {
  if (g_lock_count > 0) --g_lock_count;
}
int mexIsLocked(void) { return g_lock_count > 0 ? 1 : 0; }

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatted(format, args);
  va_end(args);
  return std::fputs(text.c_str(), stdout) < 0 ? 0 : static_cast<int>(text.size());
}

}  // extern "C"
