// The stand-in's MEX call (the bookkeeping of every call of mexFunction: its
// temporaries, its MATLAB error), loading the model library, resetting the
// host. The calls themselves are made by the runtime (host/runtime/engine_calls.cpp).
#include <cstdlib>
#include <cstring>

#include "host/runtime/host_half.h"
#include "host/runtime/host_session.h"
#include "host/standin/library_location.h"
#include "host/standin/standin_internal.h"
#include "host/standin/test_hooks.h"
#include "platform/shared_library.h"

namespace {

// Runs a MEX call with its array bookkeeping, and loads and unloads the library that supplies
// mexFunction. The depth counter ties a call to the array code: while it is above zero, new
// counted arrays are tracked as temporaries. When the call ends, its results leave that tracking
// first, and what remains is counted as leaked.
int g_depth = 0;

}  // namespace

namespace host::internal {
int mex_call_depth() { return g_depth; }
}  // namespace host::internal

namespace host::half {

MexOutcome run_mex_call(const std::function<void()>& invoke, mxArray* results[], int nresults) {
  MexOutcome outcome;
  ++g_depth;
  try {
    invoke();
  } catch (const internal::MatlabError& e) {
    outcome.ok = false;
    outcome.error = e.text;
    outcome.identifier = e.identifier;
  }
  --g_depth;
  for (int i = 0; i < nresults; ++i) {
    if (results[i] == nullptr) continue;
    // Results must leave the tracked set before the count below, or they would be reported as
    // leaks. After an error they are destroyed and their slots nulled, so the caller gets no
    // partial results.
    if (outcome.ok) {
      internal::release_temporary(results[i]);
    } else {
      mxDestroyArray(results[i]);
      results[i] = nullptr;
    }
  }
  // The tracked set is shared by all depths. A nested call ends with depth 1 and skips the count,
  // which would otherwise take in and forget the outer call's live temporaries.
  if (g_depth == 0) outcome.leaked_temporaries = internal::take_leaked_temporaries();
  return outcome;
}

}  // namespace host::half

namespace host {

void reset_host_state() {
  internal::reset_registry();
  sfrt_reset_error_state();
}

// ---------------------------------------------------------------------------

ModelLibrary::~ModelLibrary() { close(); }

bool ModelLibrary::open(const std::string& path, std::string* error) {
  // The old library goes first, so a later failure here leaves none loaded; a locked one stays and
  // the open fails.
  if (handle_ != nullptr && !close()) {
    if (error != nullptr) *error = "the loaded model library is locked";
    return false;
  }
  std::string why;
  void* handle = platform::open_shared_library(path, &why);
  if (handle == nullptr) {
    if (error != nullptr) *error = why;
    return false;
  }
  void* entry = platform::find_library_symbol(handle, "mexFunction");
  if (entry == nullptr) {
    if (error != nullptr) *error = path + " has no mexFunction";
    platform::close_shared_library(handle);
    return false;
  }
  handle_ = handle;
  entry_ = reinterpret_cast<MexFunction>(entry);
  if (error != nullptr) error->clear();
  return true;
}

bool ModelLibrary::close() {
  if (handle_ == nullptr) return true;
  // While the lock is held, the handle and entry point stay valid.
  if (mexIsLocked()) return false;
  platform::close_shared_library(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
  return true;
}

std::string ModelLibrary::default_path() {
  const char* env = std::getenv("VARNHOLT_MODEL_LIBRARY");
  // A variable set to empty text counts as unset.
  if (env != nullptr && env[0] != '\0') return env;
  return host_library_directory() + "/" + VARNHOLT_MODEL_LIBRARY_FILE;
}

}  // namespace host
