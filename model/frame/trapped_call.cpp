// The runtime's error trap around a host callback.
#include "host/runtime/sfrt.h"
#include "model/frame/callback_bridge.h"

// The four steps of a trapped callback: (1) a trap of this frame replaces the
// current one (the trap record remembers it) and the error text is emptied;
// (2) the body runs; (3) an error that came back with a text becomes the
// block's error status; (4) the replaced trap is back, put there by the
// protected call on every path. Every object in this frame is trivially
// destructible: an error raised below comes back through sfrt_protected_call,
// which alone knows how the runtime jumps.
void run_trapped(SimBlock* block, SimBlockMethod body) {
  SfrtTrap trap;
  sfrt_clear_error_text();
  if (sfrt_protected_call(&trap, body, block) != 0) {
    const char* text = sfrt_error_text();
    if (text != nullptr && text[0] != '\0') ssSetErrorStatus(block, text);
  }
}
