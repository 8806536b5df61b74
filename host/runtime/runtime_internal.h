// The runtime's own plumbing shared by its files: the jump to a trap and the
// debugger's symbol-scope depth that whoever catches a jump puts back. Neither
// the model library nor host programs include this header.
#pragma once

#include <cstddef>

#include "host/runtime/sfrt.h"

namespace host::internal {

// A raise through sfrt_raise_error on its way to the protected call that owns
// `trap`. It is thrown and caught in the runtime only; the model library's
// frames just pass it.
struct __attribute__((visibility("default"))) TrapJump {
  SfrtTrap* trap;
};

// --- the runtime's trap (sfrt_errors.cpp), restored after a failed call ---
void set_current_trap(SfrtTrap* trap);

// --- the debugger's symbol scopes (debugger_scope_unwind.cpp) ---
// A raise abandons the block body between its scope push and pop; whoever
// catches the jump puts the scope stack back to the depth it had, so no frame
// is left pointing into the abandoned stack.
std::size_t symbol_scope_depth();
void unwind_symbol_scopes(std::size_t depth);

}  // namespace host::internal
