// Calling mexFunction the way the platform does: command calls, run-time
// method calls and the simulation-state methods, each reporting a MATLAB error
// and the temporaries it left; loading the model library; resetting the host.
#include <cstdlib>
#include <cstring>

#include "host/standin/standin_internal.h"
#include "host/runtime/host_session.h"
#include "host/standin/library_location.h"
#include "host/standin/mx_array_internal.h"
#include "platform/shared_library.h"

namespace {

int g_depth = 0;

constexpr int kMethodResultSlots = 4;

// One call of the entry point with the bookkeeping around it. `results` of
// `nresults` slots start empty; on success the caller owns what they hold, on
// failure they are destroyed and emptied.
template <typename Invoke>
host::MexOutcome run_call(const Invoke& invoke, mxArray* results[], int nresults) {
  host::MexOutcome outcome;
  SfrtTrap* trap_at_start = sfrt_current_trap();
  const std::size_t scopes_at_start = host::internal::symbol_scope_depth();
  ++g_depth;
  try {
    invoke();
  } catch (const host::internal::MatlabError& e) {
    outcome.ok = false;
    outcome.error = e.text;
    outcome.identifier = e.identifier;
  } catch (const host::internal::TrapJump&) {
    // A raise aimed at a trap that no protected call of this call owns: the
    // error text is all there is to report.
    outcome.ok = false;
    outcome.error = sfrt_error_text();
  }
  --g_depth;
  if (!outcome.ok) {
    // The trap may point into the abandoned frames.
    host::internal::set_current_trap(trap_at_start);
    host::internal::unwind_symbol_scopes(scopes_at_start);
  }
  for (int i = 0; i < nresults; ++i) {
    if (results[i] == nullptr) continue;
    if (outcome.ok) {
      host::internal::release_temporary(results[i]);
    } else {
      mxDestroyArray(results[i]);
      results[i] = nullptr;
    }
  }
  if (g_depth == 0) outcome.leaked_temporaries = host::internal::take_leaked_temporaries();
  return outcome;
}

// The first four arguments of a run-time call: three empty arrays and the
// method code. A block record from make_block lends its own, with the code
// written in; a record made otherwise, or a call of a block whose arguments a
// call under way is using, gets arrays made for this call and destroyed after.
class MethodArguments {
 public:
  MethodArguments(SimBlock* block, double code) : block_(block) {
    lent_ = block->method_arguments[3] != nullptr && !block->method_arguments_in_use;
    if (lent_) {
      block->method_arguments_in_use = true;
      for (int i = 0; i < 4; ++i) arrays_[i] = block->method_arguments[i];
      std::memcpy(arrays_[3]->real.data(), &code, sizeof code);
    } else {
      for (int i = 0; i < 3; ++i) arrays_[i] = mxCreateDoubleMatrix_730(0, 0, mxREAL);
      arrays_[3] = mxCreateDoubleScalar(code);
    }
  }
  ~MethodArguments() {
    if (lent_) {
      block_->method_arguments_in_use = false;
    } else {
      for (mxArray* a : arrays_) mxDestroyArray(a);
    }
  }
  MethodArguments(const MethodArguments&) = delete;
  MethodArguments& operator=(const MethodArguments&) = delete;
  const mxArray* operator[](int i) const { return arrays_[i]; }

 private:
  SimBlock* block_;
  bool lent_ = false;
  mxArray* arrays_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A run-time method call: result count -1, the block array in the second
// result slot, three empty arguments and the method code; `extra` is a fifth
// argument when given. The first result slot is handed to `first_result` when
// asked for, else destroyed.
host::MexOutcome run_method(host::MexFunction fn, SimBlock* block, double code,
                            const mxArray* extra, mxArray** first_result) {
  const MethodArguments args(block, code);
  // A block record made without make_block gets a block array for this call.
  mxArray* own_block_array =
      block->block_array == nullptr ? host::internal::new_block_array(block) : nullptr;
  mxArray* results[kMethodResultSlots] = {
      nullptr, block->block_array != nullptr ? block->block_array : own_block_array, nullptr,
      nullptr};
  const mxArray* prhs[5] = {args[0], args[1], args[2], args[3], extra};
  int nrhs = extra != nullptr ? 5 : 4;
  host::MexOutcome outcome =
      run_call([&] { fn(-1, results, nrhs, prhs); }, results, 1);
  delete own_block_array;
  // Slots beyond the first are not results of a run-time call.
  if (first_result != nullptr) {
    *first_result = results[0];
  } else {
    mxDestroyArray(results[0]);
  }
  return outcome;
}

}  // namespace

namespace host::internal {
int mex_call_depth() { return g_depth; }
}  // namespace host::internal

namespace host {

MexOutcome call_command(MexFunction fn, int nlhs, mxArray* plhs[], int nrhs,
                        const mxArray* prhs[]) {
  // With nlhs 0 there is still one slot (MATLAB's "ans"); nobody receives it.
  int nresults = nlhs > 0 ? nlhs : 1;
  std::vector<mxArray*> results(static_cast<std::size_t>(nresults), nullptr);
  MexOutcome outcome =
      run_call([&] { fn(nlhs, results.data(), nrhs, prhs); }, results.data(), nresults);
  if (nlhs > 0) {
    for (int i = 0; i < nlhs; ++i) plhs[i] = results[static_cast<std::size_t>(i)];
  } else {
    mxDestroyArray(results[0]);
  }
  return outcome;
}

MexOutcome call_method(MexFunction fn, SimBlock* block, double code) {
  return run_method(fn, block, code, nullptr, nullptr);
}

MexOutcome call_get_sim_state(MexFunction fn, SimBlock* block, mxArray** state_out) {
  mxArray* state = nullptr;
  MexOutcome outcome = run_method(fn, block, kMethodGetSimState, nullptr, &state);
  if (state_out != nullptr) {
    *state_out = state;
  } else {
    mxDestroyArray(state);
  }
  return outcome;
}

MexOutcome call_set_sim_state(MexFunction fn, SimBlock* block, const mxArray* state) {
  return run_method(fn, block, kMethodSetSimState, state, nullptr);
}

MexOutcome call_in_mex_context(const std::function<void()>& body) {
  return run_call(body, nullptr, 0);
}

void reset_host_state() {
  internal::reset_registry();
  sfrt_reset_error_state();
}

// ---------------------------------------------------------------------------

ModelLibrary::~ModelLibrary() { close(); }

bool ModelLibrary::open(const std::string& path, std::string* error) {
  if (handle_ != nullptr && !close()) {
    if (error != nullptr) *error = "the loaded model library is locked";
    return false;
  }
  std::string why;
  void* handle = internal::open_shared_library(path, &why);
  if (handle == nullptr) {
    if (error != nullptr) *error = why;
    return false;
  }
  void* entry = internal::find_library_symbol(handle, "mexFunction");
  if (entry == nullptr) {
    if (error != nullptr) *error = path + " has no mexFunction";
    internal::close_shared_library(handle);
    return false;
  }
  handle_ = handle;
  entry_ = reinterpret_cast<MexFunction>(entry);
  if (error != nullptr) error->clear();
  return true;
}

bool ModelLibrary::close() {
  if (handle_ == nullptr) return true;
  if (mexIsLocked()) return false;
  internal::close_shared_library(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
  return true;
}

std::string ModelLibrary::default_path() {
  const char* env = std::getenv("VARNHOLT_MODEL_LIBRARY");
  if (env != nullptr && env[0] != '\0') return env;
  return host_library_directory() + "/" + VARNHOLT_MODEL_LIBRARY_FILE;
}

}  // namespace host
