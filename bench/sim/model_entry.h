// The built model library's mexFunction, loaded once for all the simulator's
// benchmarks (a failure to load ends the program with its reason).
#pragma once

#include "host/runtime/host_session.h"

namespace bench {

host::MexFunction model_entry();

}  // namespace bench
