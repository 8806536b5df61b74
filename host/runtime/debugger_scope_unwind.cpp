// Unwinding the debugger's symbol scopes when a raise abandons the block
// bodies that pushed them.
#include "host/runtime/debugger_state.h"
#include "host/runtime/runtime_internal.h"

namespace host::internal {

std::size_t symbol_scope_depth() { return debugger_internal::state().scope_depth; }

void unwind_symbol_scopes(std::size_t depth) {
  debugger_internal::State& s = debugger_internal::state();
  if (depth >= s.scope_depth) return;
  // Frames are kept for reuse; only their variables, which point into the
  // abandoned frames, are forgotten.
  for (std::size_t i = depth; i < s.scope_depth && i < s.scope_frames.size(); ++i) {
    s.scope_frames[i].forget_variables();
  }
  s.set_scope_depth(depth);
}

}  // namespace host::internal
