// Installs the MATLAB functions the host provides: "sfprivate", "sf",
// "message" and "error". The registry calls this on its first use and when
// the host state is reset.
#include "host/standin/default_functions.h"

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

namespace host {

void install_default_functions() {
  register_function("sfprivate", sfprivate_function);
  register_function("sf", sf_function);
  register_function("message", message_function);
  register_function("error", error_function);
}

}  // namespace host
