// Calling mexFunction the way the platform does: command calls, run-time
// method calls and the simulation-state methods. Each goes through the MATLAB
// half's MEX call; a raise no protected call of the call owned, or any error
// that ends it, leaves the runtime's trap and the debugger's scopes as they
// were before the call.
#include <cstring>

#include "host/runtime/engine_calls.h"
#include "host/runtime/host_half.h"
#include "host/runtime/mex.h"
#include "host/runtime/runtime_internal.h"
#include "host/runtime/sfrt.h"

namespace {

constexpr int kMethodResultSlots = 4;

// One call of the entry point through the half's MEX call. A raise aimed at a
// trap that no protected call of this call owns becomes the MATLAB error of
// its text (the error text is all there is to report).
template <typename Invoke>
host::MexOutcome run_call(const Invoke& invoke, mxArray* results[], int nresults) {
  SfrtTrap* trap_at_start = sfrt_current_trap();
  const std::size_t scopes_at_start = host::internal::symbol_scope_depth();
  host::MexOutcome outcome = host::half::run_mex_call(
      [&] {
        try {
          invoke();
        } catch (const host::internal::TrapJump&) {
          mexErrMsgTxt(sfrt_error_text());
        }
      },
      results, nresults);
  if (!outcome.ok) {
    // The trap may point into the abandoned frames.
    host::internal::set_current_trap(trap_at_start);
    host::internal::unwind_symbol_scopes(scopes_at_start);
  }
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
      std::memcpy(mxGetPr(arrays_[3]), &code, sizeof code);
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
      block->block_array == nullptr ? host::half::new_block_array(block) : nullptr;
  mxArray* results[kMethodResultSlots] = {
      nullptr, block->block_array != nullptr ? block->block_array : own_block_array, nullptr,
      nullptr};
  const mxArray* prhs[5] = {args[0], args[1], args[2], args[3], extra};
  int nrhs = extra != nullptr ? 5 : 4;
  host::MexOutcome outcome = run_call([&] { fn(-1, results, nrhs, prhs); }, results, 1);
  host::half::release_host_array(own_block_array);
  // Slots beyond the first are not results of a run-time call.
  if (first_result != nullptr) {
    *first_result = results[0];
  } else {
    mxDestroyArray(results[0]);
  }
  return outcome;
}

}  // namespace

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

}  // namespace host
