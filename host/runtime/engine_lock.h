// The lock of this copy of the host. The model library and the host keep
// state for the whole process (the machine, the runtime's error trap, the
// debugger's registry, the session's arrays), and they serve one caller at a
// time; every face that drives the model library through this host (the FMU's
// entries, the Python module) holds this lock while it does. It lives here, in
// the host, rather than in a face: two faces, or two unpacked copies of one,
// that the dynamic loader gives the same host share its lock too, and a copy
// of the host loaded apart (the FMU's own copies, in a namespace of their own)
// has a lock of its own and runs in parallel with the others.
//
// Recursive: a thread that holds it may take it again (an importer's logger,
// called from an entry, that calls another instance on the same host).
#pragma once

#include "host/runtime/host_api.h"

#include <mutex>

VARNHOLT_HOST_API_BEGIN
namespace host {

std::recursive_mutex& engine_lock();

// In the child of a fork made while the forking thread held the lock: makes
// the lock anew, free. A recursive lock records its holder's thread id, which
// the child's one thread no longer has, so the child could not unlock it.
// Nothing else may be using the lock (the child has that one thread).
void renew_engine_lock_in_child();

}  // namespace host
VARNHOLT_HOST_API_END
