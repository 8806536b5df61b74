// The one engine lock of this copy of the host.
#include "host/runtime/engine_lock.h"

#include <new>

namespace host {

namespace {

// The lock lives in storage of its own, so that a child of fork can make it
// anew in the same place; it is never destroyed (the process's end frees it,
// and no static destructor can find it gone).
struct LockPlace {
  alignas(std::recursive_mutex) unsigned char bytes[sizeof(std::recursive_mutex)];
  std::recursive_mutex* lock = new (bytes) std::recursive_mutex;
};

LockPlace& place() {
  static LockPlace p;
  return p;
}

}  // namespace

std::recursive_mutex& engine_lock() { return *place().lock; }

void renew_engine_lock_in_child() {
  LockPlace& p = place();
  p.lock = new (p.bytes) std::recursive_mutex;
}

}  // namespace host
