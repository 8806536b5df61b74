// The one engine lock of this copy of the host.
#include "host/engine_lock.h"

namespace host {

std::recursive_mutex& engine_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace host
