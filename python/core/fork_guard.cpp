// A fork while another thread is in the engine would leave the child's engine
// lock locked for ever (the thread that holds it is not in the child) and the
// library's process-wide state halfway through a call. So the forking thread
// takes the engine lock itself before the fork, waiting for a call in progress
// to end, and lets go of it after in the parent; the child, whose one thread
// is not the lock's holder any more, makes it anew: its engine is whole, and
// free.
//
// It waits as every wait for the engine lock does, without the GIL (the
// engine's rule: nobody waits for the lock holding the GIL, a holder may wait
// for the GIL), and takes the GIL back with the lock held.
#include "python/core/fork_guard.h"

#include "python/core/engine.h"

namespace pyvarnholt {

void bind_fork_guard(py::module_& m) {
  m.def("_engine_before_fork", [] {
    py::gil_scoped_release release;
    host::engine_lock().lock();
  });
  m.def("_engine_after_fork_in_parent", [] { host::engine_lock().unlock(); });
  m.def("_engine_after_fork_in_child", [] { host::renew_engine_lock_in_child(); });
}

}  // namespace pyvarnholt
