// The runtime's error trap around a host callback.
#include "frame/callback_bridge.h"
#include "host/sfrt.h"

// Every object in this frame is trivially destructible: an error raised below
// comes back through sfrt_protected_call, which alone knows how the runtime jumps.
void run_trapped(SimBlock* block, SimBlockMethod body) {
  SfrtTrap* previous = sfrt_current_trap();
  SfrtTrap trap;
  sfrt_install_trap(&trap);
  sfrt_clear_error_text();
  if (sfrt_protected_call(&trap, body, block) != 0) {
    const char* text = sfrt_error_text();
    if (text != nullptr && text[0] != '\0') ssSetErrorStatus(block, text);
  }
  sfrt_install_trap(previous);
}
